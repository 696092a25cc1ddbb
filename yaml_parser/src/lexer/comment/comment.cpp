// Whole comment lines: the "#" may follow indentation; the text after it is limited in length
// and checked for non-printable characters.
#include "chars/chars.hpp"
#include "lexer/lexer.hpp"

#include <string>

namespace yaml_parser {

Scanned<CommentToken> Lexer::try_consume_comment(std::size_t max_len) {
  const Line* line = buf.peek_next();
  if (!line)
    return std::monostate{};
  const std::string_view content = line->content;
  const std::size_t h = content.find_first_not_of(" \t");
  if (h == std::string_view::npos || content[h] != '#')
    return std::monostate{};

  const Pos hash{line->pos.byte_offset + h, line->pos.line,
                 line->pos.column + pos::column_at(content, h)};
  const std::string_view text = content.substr(h + 1);
  if (text.size() > max_len) {
    return Error{"comment exceeds maximum allowed length (" + std::to_string(max_len) + " bytes)",
                 hash, ErrorKind::Syntax};
  }
  if (!all_printable) {
    if (auto bad = chars::find_non_c_printable(text)) {
      const Pos at{hash.byte_offset + 1 + bad->first, hash.line,
                   hash.column + 1 + pos::column_at(text, bad->first)};
      return Error{chars::non_printable_error_message(bad->second, "comment"), at,
                   ErrorKind::InvalidCharacter};
    }
  }
  consume_line();
  return CommentToken{text, Span{static_cast<std::uint32_t>(hash.byte_offset),
                                 static_cast<std::uint32_t>(hash.byte_offset + 1 + text.size())}};
}

} // namespace yaml_parser
