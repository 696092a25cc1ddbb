#include "lexer/lexer.hpp"

#include "chars/chars.hpp"
#include "lines/lines.hpp"
#include "yaml_parser/ascii.hpp"

#include <cstring>

namespace yaml_parser {

namespace {

// "---" or "..." at the very start of the content, followed by nothing, a space or a tab.
bool starts_with_marker(const Line* line, const char* marker) {
  if (!line || line->content.size() < 3)
    return false;
  if (std::memcmp(line->content.data(), marker, 3) != 0)
    return false;
  return line->content.size() == 3 || ascii::is_blank(line->content[3]);
}

} // namespace

Lexer::Lexer(std::string_view text)
    : buf(text), current_pos{0, 1, 0},
      // One pass over the whole text: lines never hold CR or LF, so a text whose only flagged
      // characters are breaks passes every per-line printable check.
      all_printable(!chars::find_non_c_printable_except_breaks(text)) {}

Lexer::Lexer(std::string_view text, bool all_printable)
    : buf(text), current_pos{0, 1, 0}, all_printable(all_printable) {}

void Lexer::consume_line() { buf.drop_next(current_pos); }

bool Lexer::is_comment_line() const {
  const Line* line = buf.peek_next();
  if (!line)
    return false;
  const std::size_t first = lines::first_non_blank(line->content);
  return first < line->content.size() && line->content[first] == '#';
}

bool Lexer::is_directives_end() const { return starts_with_marker(buf.peek_next(), "---"); }

bool Lexer::is_document_end() const { return starts_with_marker(buf.peek_next(), "..."); }

std::optional<Line> Lexer::peek_second_line() const {
  if (buf.lookahead.size() >= 2)
    return buf.lookahead[1];
  if (buf.lookahead.size() == 1)
    return buf.primed;
  if (!buf.primed)
    return std::nullopt;
  if (auto scanned = lines::scan_line(buf.rest, buf.rest_pos, buf.has_cr))
    return scanned->first;
  return std::nullopt;
}

Pos Lexer::skip_empty_lines() {
  while (const Line* line = buf.peek_next()) {
    if (!lines::is_blank(line->content))
      break;
    consume_line();
  }
  return current_pos;
}

Pos Lexer::skip_blank_lines_between_docs() {
  skip_empty_lines();
  // A byte-order mark may start any document, and each blank or comment line before it; only
  // the first bytes of the primed line count. The mark is no part of the line's content: the
  // line's indentation is counted after it, its columns start after it, and a line that held
  // only the mark (and blanks) is a blank line.
  std::size_t stripped_line = 0; // one mark per line
  while (buf.lookahead.empty() && buf.primed && buf.primed->pos.line != stripped_line &&
         buf.primed->content.size() >= 3 &&
         std::memcmp(buf.primed->content.data(), "\xEF\xBB\xBF", 3) == 0) {
    stripped_line = buf.primed->pos.line;
    buf.primed->content.remove_prefix(3);
    buf.primed->offset += 3;
    buf.primed->pos.byte_offset += 3;
    buf.primed->indent = lines::count_indent(buf.primed->content);
    // The position after the line counts characters when the line has no break.
    buf.rest_pos = lines::pos_after_line(*buf.primed);
    skip_empty_lines();
  }
  buf.clear_dedent_cache();
  return current_pos;
}

} // namespace yaml_parser
