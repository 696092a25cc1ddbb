// A small driver that runs the lexer's scanners over a whole text the way a block-context reader
// would (markers, comments, "- " entries, "key: value" lines, quoted, block and plain scalars),
// without the event stream. For benchmarks and fuzzing of the scanners only: it is not a parser.
#pragma once

#include "event_iter/line_mapping.hpp"
#include "lexer/lexer.hpp"
#include "lines/lines.hpp"

#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>
#include <type_traits>
#include <variant>

namespace yaml_parser::testing {

struct DriveStats {
  std::size_t scalars = 0;
  std::size_t comments = 0;
  std::size_t value_bytes = 0;
  bool error = false;
};

/// Visits every scalar token the scanners produce; stops at the first error.
inline DriveStats
drive_lexer(std::string_view text,
            const std::function<void(std::string_view value, Span span)>& visit = {}) {
  DriveStats stats;
  Lexer lexer(text);
  std::size_t parent = 0; // indentation of the last "key:" line
  const auto emit = [&](std::string_view value, Span span) {
    ++stats.scalars;
    stats.value_bytes += value.size();
    if (visit)
      visit(value, span);
  };
  while (const Line* next = lexer.buf.peek_next()) {
    const Line line = *next;
    if (lines::is_blank(line.content)) {
      lexer.skip_empty_lines();
      continue;
    }
    if (lexer.is_directives_end() || lexer.is_document_end()) {
      lexer.consume_marker_line(lexer.is_document_end());
      lexer.marker_error.reset();
      lexer.pending_comment.reset();
      if (lexer.inline_scalar) {
        emit(lexer.inline_scalar->first, lexer.inline_scalar->second);
        lexer.drain_inline_scalar();
      }
      continue;
    }
    if (lexer.is_comment_line()) {
      auto comment = lexer.try_consume_comment(4096);
      if (std::holds_alternative<Error>(comment))
        return stats.error = true, stats;
      ++stats.comments;
      continue;
    }
    const std::string_view content = line.content;
    const std::size_t first = content.find_first_not_of(" \t");
    const char c = content[first];
    // "- " entries and "key: " lines: push the rest of the line back as a line of its own.
    std::size_t rest_at = std::string_view::npos;
    if (c == '-' && (first + 1 == content.size() || content[first + 1] == ' ')) {
      rest_at = first + 1;
    } else if (c != '"' && c != '\'' && c != '|' && c != '>') {
      if (auto colon =
              event_iter::line_mapping::find_value_indicator_offset(content.substr(first))) {
        rest_at = first + *colon + 1;
      }
    }
    if (rest_at != std::string_view::npos) {
      if (c != '-')
        parent = line.indent;
      lexer.consume_line();
      const std::size_t value_at = content.find_first_not_of(" \t", rest_at);
      if (value_at == std::string_view::npos)
        continue;
      const Pos at{line.pos.byte_offset + value_at, line.pos.line,
                   line.pos.column + pos::column_at(content, value_at)};
      lexer.prepend_inline_line(
          Line{content.substr(value_at), at.byte_offset, at.column, at, line.break_kind});
      continue;
    }
    const auto take = [&](auto result) {
      if (std::holds_alternative<Error>(result))
        return false;
      if (std::holds_alternative<std::monostate>(result))
        lexer.consume_line(); // keep moving
      std::visit(
          [&](const auto& token) {
            using T = std::decay_t<decltype(token)>;
            if constexpr (std::is_same_v<T, ScalarToken> || std::is_same_v<T, BlockScalarToken>) {
              emit(token.value.view(), token.span);
            }
          },
          result);
      lexer.quoted_tail.reset();
      return true;
    };
    bool ok = true;
    if (c == '"') {
      ok = take(lexer.try_consume_double_quoted(false, parent));
    } else if (c == '\'') {
      ok = take(lexer.try_consume_single_quoted(parent));
    } else if (c == '|') {
      ok = take(lexer.try_consume_literal_block_scalar(parent));
    } else if (c == '>') {
      ok = take(lexer.try_consume_folded_block_scalar(parent));
    } else if (auto plain = lexer.try_consume_plain_scalar(parent)) {
      emit(plain->value.view(), plain->span);
      if (lexer.pending_error)
        return stats.error = true, stats;
      if (lexer.pending_comment)
        ++stats.comments;
      lexer.pending_comment.reset();
    } else {
      lexer.consume_line();
    }
    if (!ok)
      return stats.error = true, stats;
  }
  return stats;
}

} // namespace yaml_parser::testing
