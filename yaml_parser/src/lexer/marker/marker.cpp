// The rest of a "---" or "..." line: a comment, or on a "---" line a node that may start there
// (a scalar, a flow collection, an alias, properties), checked with the scalar scanners' own
// first-line rules and handed back as the next line or kept in `inline_scalar`.

#include "lexer/block/block.hpp"
#include "lexer/lexer.hpp"
#include "lexer/plain/plain.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

namespace yaml_parser {

std::pair<Pos, Pos> Lexer::consume_marker_line(bool is_document_end) {
  const Line line = *buf.peek_next(); // callers have just seen the marker
  consume_line();
  const std::string_view content = line.content;
  if (content.size() <= 4)
    return {line.pos, current_pos};
  std::size_t i = 4; // the marker and the blank after it
  while (i < content.size() && ascii::is_blank(content[i]))
    ++i;
  if (i == content.size())
    return {line.pos, current_pos};

  const std::string_view rest = content.substr(i);
  const Pos at{line.pos.byte_offset + i, line.pos.line,
               line.pos.column + pos::column_at(content, i)};
  const Line inline_line{rest, at.byte_offset, at.column, at, line.break_kind};
  const auto span_of = [&](std::size_t len) {
    return Span{static_cast<std::uint32_t>(at.byte_offset),
                static_cast<std::uint32_t>(at.byte_offset + len)};
  };

  if (rest[0] == '#') {
    if (auto error = lexer::check_comment_text(
            rest.substr(1), Pos{at.byte_offset + 1, at.line, at.column + 1}, all_printable)) {
      marker_error = std::move(*error);
    } else {
      pending_comment = CommentToken{rest.substr(1), span_of(rest.size())};
    }
    return {line.pos, current_pos};
  }
  if (is_document_end) {
    marker_error = Error{"invalid content after document-end marker '...'", at, ErrorKind::Syntax};
    return {line.pos, current_pos};
  }
  const Error start_error{"invalid content after document-start marker '---'", at,
                          ErrorKind::Syntax};
  switch (rest[0]) {
  case '"':
  case '\'':
  // A flow collection or an alias on the marker line is read as what it is, not as plain text.
  case '[':
  case '{':
  case '*':
    buf.prepend_line(inline_line);
    break;
  case '!':
  case '&': {
    // The properties: each runs to a blank (what else ends one is refused when they are read).
    std::size_t k = 0;
    while (k < rest.size() && (rest[k] == '&' || rest[k] == '!')) {
      while (k < rest.size() && !ascii::is_blank(rest[k]))
        ++k;
      while (k < rest.size() && ascii::is_blank(rest[k]))
        ++k;
    }
    if (k == rest.size() || rest[k] == '#') {
      buf.prepend_line(inline_line);
      break;
    }
    // An implicit key after the properties would start a mapping on the marker line (a quoted
    // key's ":" comes after its closing quote).
    if (rest[k] == '"' || rest[k] == '\'') {
      const std::size_t close = rest.find(rest[k], k + 1);
      k = close == std::string_view::npos ? rest.size() : close;
    }
    // A comment ends what the line holds: a ":" in it makes no key.
    std::size_t end = rest.size();
    for (std::size_t h = rest.find('#', k); h != std::string_view::npos;
         h = rest.find('#', h + 1)) {
      if (h == k || ascii::is_blank(rest[h - 1])) {
        end = h;
        break;
      }
    }
    bool key = false;
    for (std::size_t c = rest.find(':', k); c < end; c = rest.find(':', c + 1)) {
      if (c + 1 == rest.size() || ascii::is_blank_or_break(rest[c + 1])) {
        key = true;
        break;
      }
    }
    if (key) {
      marker_error = start_error;
    } else {
      buf.prepend_line(inline_line);
    }
    break;
  }
  case '>':
  case '|': {
    auto header = lexer::block::parse_block_header(rest.substr(1), at);
    if (auto* error = std::get_if<Error>(&header)) {
      marker_error = std::move(*error);
    } else {
      buf.prepend_line(inline_line);
    }
    break;
  }
  default: {
    // Only a plain scalar may stand here: a "- " entry or a "? " key would start a block
    // collection on the marker line (YAML 1.2 s-l+block-collection begins on a line of its own),
    // and the other indicators start no node.
    if (!lexer::plain::ns_plain_first_block(utf8::decode(rest, 0).code_point, rest)) {
      marker_error = start_error;
      break;
    }
    const std::string_view text = lexer::plain::scan_plain_line_block(rest);
    if (text.empty()) {
      marker_error = start_error;
      break;
    }
    std::size_t after = text.size();
    while (after < rest.size() && ascii::is_blank(rest[after]))
      ++after;
    if (after < rest.size() && rest[after] != '#') {
      marker_error = start_error;
      break;
    }
    // A comment after the scalar is kept: it follows the scalar in the event stream.
    if (after < rest.size()) {
      if (auto error = lexer::check_comment_text(
              rest.substr(after + 1),
              Pos{at.byte_offset + after + 1, at.line, at.column + pos::column_at(rest, after) + 1},
              all_printable)) {
        marker_error = std::move(*error);
        break;
      }
    }
    inline_scalar = std::pair{text, span_of(text.size())};
    if (after < rest.size()) {
      pending_comment = CommentToken{
          rest.substr(after + 1), Span{static_cast<std::uint32_t>(at.byte_offset + after),
                                       static_cast<std::uint32_t>(at.byte_offset + rest.size())}};
    }
    break;
  }
  }
  return {line.pos, current_pos};
}

} // namespace yaml_parser
