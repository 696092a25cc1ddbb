// Whole comment lines: the "#" may follow indentation; the text after it is limited in length.
// And the one check of a comment's characters, which every place a comment may stand applies.
#include "chars/chars.hpp"
#include "lexer/lexer.hpp"

#include <string>

namespace yaml_parser {

std::optional<Error> lexer::check_comment_text(std::string_view text, Pos at, bool all_printable) {
  if (all_printable)
    return std::nullopt;
  const auto bad = chars::find_non_c_printable(text);
  if (!bad)
    return std::nullopt;
  return Error{
      chars::non_printable_error_message(bad->second, "comment"),
      Pos{at.byte_offset + bad->first, at.line, at.column + pos::column_at(text, bad->first)},
      ErrorKind::InvalidCharacter};
}

Scanned<CommentToken> Lexer::try_consume_comment(std::size_t max_len) {
  const Line* line = buf.peek_next();
  if (!line)
    return std::monostate{};
  const std::string_view content = line->content;
  const std::size_t h = content.find_first_not_of(" \t");
  if (h == std::string_view::npos || content[h] != '#')
    return std::monostate{};

  const std::string_view text = content.substr(h + 1);
  const std::size_t hash_offset = line->pos.byte_offset + h;
  if (text.size() > max_len || !all_printable) {
    // Columns are counted only where an error may need them.
    const Pos hash{hash_offset, line->pos.line, line->pos.column + pos::column_at(content, h)};
    if (text.size() > max_len) {
      return Error{"comment exceeds maximum allowed length (" + std::to_string(max_len) + " bytes)",
                   hash, ErrorKind::Syntax};
    }
    if (auto error = lexer::check_comment_text(
            text, Pos{hash.byte_offset + 1, hash.line, hash.column + 1}, all_printable)) {
      return std::move(*error);
    }
  }
  consume_line();
  return CommentToken{text, Span{static_cast<std::uint32_t>(hash_offset),
                                 static_cast<std::uint32_t>(hash_offset + 1 + text.size())}};
}

} // namespace yaml_parser
