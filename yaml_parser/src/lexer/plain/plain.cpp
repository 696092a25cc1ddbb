// The plain-scalar scanner: the first line, the check of what follows its text, and the folding
// of continuation lines. A scalar that stays on one line is a view into the source; the value is
// copied only when the first continuation line is folded in.
#include "lexer/plain/plain.hpp"

#include "chars/chars.hpp"
#include "lexer/lexer.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <cstdint>
#include <cstring>
#include <string>

namespace yaml_parser {

namespace {

using ascii::is_blank;

std::size_t count_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i]))
    ++i;
  return i;
}

Span span_of(std::size_t start, std::size_t end) {
  return Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
}

// The position of the character at byte `index` of the line's content.
Pos pos_in_line(const Line& line, std::size_t index) {
  return Pos{line.offset + index, line.pos.line,
             line.pos.column + pos::column_at(line.content, index)};
}

Error invalid_character(const Line& line, std::size_t index, char32_t c, std::string_view context) {
  std::string message = "invalid character ";
  message += chars::code_point_text(c);
  message += " in ";
  message += context;
  return Error{std::move(message), pos_in_line(line, index), ErrorKind::InvalidCharacter};
}

Error non_printable(const Line& line, std::size_t index, char32_t c, std::string_view context) {
  return Error{chars::non_printable_error_message(c, context), pos_in_line(line, index),
               ErrorKind::InvalidCharacter};
}

// Text left after a scalar's text that no other rule accounts for (in practice a ":" that a
// mapping line would have used, on a line the caller did not read as a mapping). Dropping it
// with the line would lose it without a word.
Error unexpected_content(const Line& line, std::size_t index) {
  return Error{"unexpected content after plain scalar", pos_in_line(line, index),
               ErrorKind::Syntax};
}

// The first U+0000 or U+FEFF of `text`: (byte index, character).
std::optional<std::pair<std::size_t, char32_t>> find_nul_or_bom(std::string_view text) {
  const std::size_t nul = text.find('\0');
  const std::size_t bom = text.find("\xEF\xBB\xBF");
  if (nul == std::string_view::npos && bom == std::string_view::npos)
    return std::nullopt;
  if (nul < bom)
    return std::pair{nul, char32_t{0}};
  return std::pair{bom, char32_t{0xFEFF}};
}

// What follows the first line's text up to a trailing comment (or to the end of the content),
// starting at byte `from` of the content: a U+0000 or U+FEFF, a non-printable character, then
// anything that is not a blank is an error.
std::optional<Error> check_rest(const Line& line, std::size_t from, std::size_t to,
                                bool all_printable) {
  const std::string_view rest = line.content.substr(from, to - from);
  if (auto hit = find_nul_or_bom(rest)) {
    return invalid_character(line, from + hit->first, hit->second, "plain scalar");
  }
  if (!all_printable) {
    if (auto hit = chars::find_non_c_printable(rest)) {
      return non_printable(line, from + hit->first, hit->second, "plain scalar");
    }
  }
  const std::size_t blanks = count_blanks(rest);
  if (blanks < rest.size())
    return unexpected_content(line, from + blanks);
  return std::nullopt;
}

// A comment after a line's text, from byte `from` (after its "#") to the end of the content.
std::optional<Error> check_comment(const Line& line, std::size_t from, bool all_printable) {
  // Nothing to find in a text that is all printable: the column is not counted then.
  if (all_printable)
    return std::nullopt;
  return lexer::check_comment_text(line.content.substr(from), pos_in_line(line, from),
                                   all_printable);
}

} // namespace

namespace lexer::plain {

std::optional<FirstLine> peek_plain_scalar_first_line(const LineBuffer& buf) {
  const Line* line = buf.peek_next();
  if (!line)
    return std::nullopt;
  const std::string_view content = line->content;
  const std::size_t start = count_blanks(content);
  if (start == content.size() || content[start] == '#')
    return std::nullopt;
  const std::string_view rest = content.substr(start);
  if (!ns_plain_first_block(utf8::decode(rest, 0).code_point, rest))
    return std::nullopt;
  const std::size_t length = scan_plain_line_block(rest).size();
  if (length == 0)
    return std::nullopt;
  // The skipped blanks are ASCII: one character per byte.
  return FirstLine{start, Pos{line->offset + start, line->pos.line, line->pos.column + start},
                   length};
}

} // namespace lexer::plain

namespace {
void fold_continuation_lines(Lexer& lexer, ScalarToken& token, std::string_view text,
                             std::size_t parent_indent, bool first_line_indented);
} // namespace

std::optional<ScalarToken> Lexer::try_consume_plain_scalar(std::size_t parent_indent) {
  if (inline_scalar) {
    // The scalar written after "---": the root of its document, so its continuation lines may
    // stand at any indentation. A comment after it on the marker line ends it there.
    const auto [text, span] = *inline_scalar;
    inline_scalar.reset();
    ScalarToken token{MaybeOwnedText::of_view(text), span};
    if (!pending_comment)
      fold_continuation_lines(*this, token, text, parent_indent, false);
    return token;
  }

  const auto first = lexer::plain::peek_plain_scalar_first_line(buf);
  if (!first)
    return std::nullopt;
  const Line line = *buf.peek_next();
  consume_line();
  const std::string_view text = line.content.substr(first->start, first->length);
  const std::size_t start_offset = first->pos.byte_offset;
  ScalarToken token{MaybeOwnedText::of_view(text),
                    span_of(start_offset, start_offset + text.size())};

  // What follows the text on the first line: a comment, or nothing but blanks.
  const std::size_t after = first->start + first->length;
  const std::string_view rest = line.content.substr(after);
  bool ended = false;
  if (const auto comment = lexer::plain::extract_trailing_comment(rest)) {
    const std::size_t hash = line.content.size() - comment->size() - 1;
    auto error = check_comment(line, hash + 1, all_printable);
    if (!error)
      error = check_rest(line, after, hash, all_printable);
    if (error) {
      pending_error = std::move(*error);
    } else {
      pending_comment =
          CommentToken{*comment, span_of(line.offset + hash, line.offset + line.content.size())};
    }
    ended = true;
  } else if (auto error = check_rest(line, after, line.content.size(), all_printable)) {
    pending_error = std::move(*error);
    ended = true;
  }
  if (ended)
    return token;
  fold_continuation_lines(*this, token, text, parent_indent, line.indent != 0);
  return token;
}

namespace {

// Folds the lines that continue a plain scalar whose first line gave `text`. For the root node,
// and for a first line that is not indented (or is the text after "---") when `parent_indent`
// is 0, continuation lines may stand at any indentation.
void fold_continuation_lines(Lexer& lexer, ScalarToken& token, std::string_view text,
                             std::size_t parent_indent, bool first_line_indented) {
  LineBuffer& buf = lexer.buf;
  const bool all_printable = lexer.all_printable;
  bool folded = false;
  std::size_t blank_lines = 0;
  while (const Line* next = buf.peek_next()) {
    const std::string_view content = next->content;
    const std::size_t lead = count_blanks(content);
    if (lead == content.size()) {
      lexer.consume_line();
      ++blank_lines;
      continue;
    }
    if (lines::is_document_marker(content))
      break;
    if (parent_indent == Lexer::root_indent) {
      // The root node: YAML 1.2 indents its lines by at least 0 columns, wherever it started.
    } else if (parent_indent != 0) {
      if (next->indent <= parent_indent)
        break;
    } else if (next->indent == 0 && first_line_indented) {
      // A collection at column 0: its scalar's lines need a space of indentation (YAML 1.2
      // s-flow-line-prefix); a tab there only separates.
      break;
    }
    if (content[lead] == '#')
      break;
    const std::string_view more = lexer::plain::scan_plain_line_block(content.substr(lead));
    if (more.empty())
      break;

    const std::size_t tail_at =
        lead + more.size() + count_blanks(content.substr(lead + more.size()));
    const std::string_view tail = content.substr(tail_at);
    if (!tail.empty() && tail[0] == ':' && (tail.size() == 1 || is_blank(tail[1])))
      break;

    const Line taken = *next;
    std::optional<Error> error;
    const bool comment = !tail.empty() && tail[0] == '#';
    if (comment) {
      error = check_comment(taken, tail_at + 1, all_printable);
    } else {
      if (!all_printable) {
        if (auto hit = chars::find_non_c_printable(tail)) {
          error = non_printable(taken, tail_at + hit->first, hit->second, "plain scalar");
        }
      }
      if (!error) {
        const std::size_t bom = !tail.empty() && tail[0] == ':' ? 1 : 0;
        if (tail.size() >= bom + 3 && std::memcmp(tail.data() + bom, "\xEF\xBB\xBF", 3) == 0) {
          error = invalid_character(taken, tail_at + bom, 0xFEFF, "plain scalar");
        }
      }
      // The line scan stops only where the checks above apply; anything else left here would
      // be lost with the line.
      if (!error && !tail.empty())
        error = unexpected_content(taken, tail_at);
    }
    if (error) {
      lexer.consume_line();
      lexer.pending_error = std::move(*error);
      break;
    }

    if (!folded) {
      token.value = MaybeOwnedText::owned(std::string(text));
      folded = true;
    }
    std::string& value = token.value.make_owned();
    if (blank_lines == 0) {
      value += ' ';
    } else {
      value.append(blank_lines, '\n');
    }
    value += more;
    blank_lines = 0;
    if (comment) {
      lexer.pending_comment = CommentToken{
          tail.substr(1), span_of(taken.offset + tail_at, taken.offset + content.size())};
    }
    lexer.consume_line();
    if (comment)
      break;
  }

  if (folded)
    token.span.end = static_cast<std::uint32_t>(lexer.current_pos.byte_offset);
}

} // namespace

} // namespace yaml_parser
