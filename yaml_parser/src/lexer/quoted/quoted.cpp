// The two quoted-scalar scanners of the lexer and their line-level helpers: one line of a
// double-quoted scalar (raw text, escapes, trailing-blank trimming) and the "''" unescaping of
// single-quoted text.
#include "lexer/quoted/quoted.hpp"

#include "chars/chars.hpp"
#include "lexer/lexer.hpp"
#include "lines/lines.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace yaml_parser {
namespace {

using ascii::is_blank;

std::string_view trim_trailing_blanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && is_blank(text[end - 1]))
    --end;
  return text.substr(0, end);
}

Error too_long(Pos at) {
  return Error{"scalar exceeds maximum allowed length (1 MiB)", at, ErrorKind::Syntax};
}

} // namespace
} // namespace yaml_parser

namespace yaml_parser::lexer::quoted {

namespace {

constexpr std::size_t none = std::string_view::npos;

// Index of the first byte of `text` at or after `from` equal to `c`, or `limit` when there is
// none before it.
std::size_t find_byte(std::string_view text, std::size_t from, std::size_t limit, char c) {
  if (from >= limit)
    return limit;
  const void* hit = std::memchr(text.data() + from, c, limit - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : limit;
}

Pos pos_at(std::string_view text, Pos start, std::size_t i) {
  return pos::advance_within_line(start, text.substr(0, i));
}

bool is_bidi_control(char32_t c) {
  return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Checks the escape after the backslash at `backslash` and decodes it: (character, bytes after
// the backslash) or the error for it.
std::variant<std::pair<char32_t, std::size_t>, Error>
decode_checked_escape(std::string_view text, std::size_t backslash, Pos start) {
  const std::string_view after = text.substr(backslash + 1);
  const auto escape = chars::decode_escape(after);
  if (!escape) {
    // Name the whole character after the backslash, not just its first byte.
    const std::size_t len = utf8::decode(after, 0).length;
    std::string message = "invalid escape sequence '\\";
    message += after.substr(0, len);
    message += '\'';
    return Error{std::move(message), pos_at(text, start, backslash), ErrorKind::Syntax};
  }
  // Any character may be escaped, control characters included ("\x1b", "\u0000" as well as
  // "\e", "\0"): the printable rule is for the characters written in the text, and an escape is
  // how a text holds the others.
  const char32_t c = escape->first;
  if (is_bidi_control(c)) {
    return Error{"escape produces bidirectional control character " + chars::code_point_text(c),
                 pos_at(text, start, backslash), ErrorKind::Syntax};
  }
  return *escape;
}

// Appends the first `length` bytes of `text` with every "''" turned into "'".
void append_unescaped_single(std::string& out, std::string_view text, std::size_t length) {
  std::size_t i = 0;
  while (i < length) {
    const std::size_t q = find_byte(text, i, length, '\'');
    // Copy through the first quote of a pair and skip the second one.
    const std::size_t stop = q < length ? q + 1 : length;
    out.append(text.data() + i, stop - i);
    i = (q + 1 < length && text[q + 1] == '\'') ? q + 2 : stop;
  }
}

} // namespace

void DoubleQuotedValue::push_into(std::string& out) {
  out += text.view();
  text = MaybeOwnedText(); // releases an owned part now rather than with the line's outcome
}

DoubleQuotedLine scan_double_quoted_line(std::string_view text, Pos start, bool all_printable) {
  // The value stays a view of text[0, slice_end) until the first escape; from then on it is
  // `owned`, and `floor` is where the last escape ended (blanks it produced are never trimmed).
  std::size_t slice_end = 0;
  bool is_owned = false;
  std::string owned;
  std::size_t floor = 0;
  const auto value_size = [&] { return is_owned ? owned.size() : slice_end; };
  const auto value = [&] {
    return DoubleQuotedValue{is_owned ? MaybeOwnedText::owned(std::move(owned))
                                      : MaybeOwnedText::of_view(text.substr(0, slice_end))};
  };

  std::size_t i = 0;
  // The next double quote is remembered: backslashes before it do not send the search over the
  // same bytes again.
  std::size_t quote_at = find_byte(text, 0, text.size(), '"');
  for (;;) {
    if (quote_at < i)
      quote_at = find_byte(text, i, text.size(), '"');
    const std::size_t hit = find_byte(text, i, quote_at, '\\');
    const std::string_view segment = text.substr(i, hit - i);
    if (!all_printable) {
      if (const std::size_t bad = chars::find_control_except_tab(segment); bad != none) {
        const auto c = static_cast<char32_t>(static_cast<unsigned char>(segment[bad]));
        return Error{chars::non_printable_error_message(c, "double-quoted scalar"),
                     pos_at(text, start, i + bad), ErrorKind::InvalidCharacter};
      }
    }

    if (hit == text.size()) {
      // The line ends inside the scalar: its trailing blanks are folded away by the caller.
      if (!is_owned) {
        slice_end = trim_trailing_blanks(text).size();
      } else {
        owned += segment;
        std::size_t end = owned.size();
        while (end > floor && is_blank(owned[end - 1]))
          --end;
        owned.resize(end);
      }
      // The limit is on the decoded value, so blanks that are trimmed do not count.
      if (value_size() > max_scalar_bytes)
        return too_long(start);
      return DoubleQuotedOpen{value(), false};
    }

    if (is_owned)
      owned += segment;
    else
      slice_end = hit;
    if (value_size() > max_scalar_bytes)
      return too_long(start);

    if (text[hit] == '"') {
      const Pos after{start.byte_offset + hit + 1, start.line,
                      start.column + pos::count_chars(text.substr(0, hit)) + 1};
      return DoubleQuotedClosed{value(), text.substr(hit + 1), after};
    }

    // A backslash.
    if (hit + 1 == text.size())
      return DoubleQuotedOpen{value(), true};
    auto decoded = decode_checked_escape(text, hit, start);
    if (auto* error = std::get_if<Error>(&decoded))
      return std::move(*error);
    const auto [c, used] = std::get<std::pair<char32_t, std::size_t>>(decoded);
    if (!is_owned) {
      // Escapes mostly shrink the text: what is left up to the next quote is a fair estimate.
      owned.reserve(std::min(quote_at, max_scalar_bytes + 1));
      owned.assign(text.substr(0, slice_end));
      is_owned = true;
    }
    utf8::append(owned, c);
    if (owned.size() > max_scalar_bytes)
      return too_long(start);
    floor = owned.size();
    i = hit + 1 + used;
  }
}

std::string unescape_single_quoted(std::string_view text, std::size_t length) {
  length = std::min(length, text.size());
  std::string out;
  out.reserve(length);
  append_unescaped_single(out, text, length);
  return out;
}

} // namespace yaml_parser::lexer::quoted

namespace yaml_parser {

namespace {

using lexer::quoted::max_scalar_bytes;

std::size_t leading_blanks(std::string_view content) {
  std::size_t n = 0;
  while (n < content.size() && is_blank(content[n]))
    ++n;
  return n;
}

Error marker_inside(Pos at) {
  return Error{"document marker '...' or '---' is not allowed inside a quoted scalar", at,
               ErrorKind::Syntax};
}

Error too_shallow(std::size_t expected, std::size_t found, Pos at) {
  return Error{"continuation line does not have enough indentation (expected at least " +
                   std::to_string(expected) + " spaces, found " + std::to_string(found) + ")",
               at, ErrorKind::Syntax};
}

Span span_of(std::size_t start, std::size_t end) {
  return Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
}

// Where the opening quote `quote` stands on the next line, if the line's first character after
// its blanks is that quote: (the line, the quote's index in its content).
std::optional<std::pair<Line, std::size_t>> opening_quote(const LineBuffer& buf, char quote) {
  const Line* line = buf.peek_next();
  if (!line)
    return std::nullopt;
  const std::size_t b = leading_blanks(line->content);
  if (b == line->content.size() || line->content[b] != quote)
    return std::nullopt;
  return std::pair{*line, b};
}

// The closing quote of single-quoted text: the first "'" not followed by another one ("''" pairs
// are skipped as units). `pairs` counts the pairs before it, each one byte longer than its value.
struct SingleClose {
  std::size_t at = std::string_view::npos;
  std::size_t pairs = 0;
};

SingleClose find_single_close(std::string_view text) {
  SingleClose close;
  std::size_t i = 0;
  while (i < text.size()) {
    const void* hit = std::memchr(text.data() + i, '\'', text.size() - i);
    if (!hit)
      break;
    const auto q = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (q + 1 < text.size() && text[q + 1] == '\'') {
      ++close.pairs;
      i = q + 2;
      continue;
    }
    close.at = q;
    break;
  }
  return close;
}

// The single-quoted control-character test over `checked`, which starts `lead` bytes into
// `content`, a text starting at `start`.
std::optional<Error> single_quoted_control(std::string_view content, std::size_t lead,
                                           std::string_view checked, Pos start) {
  for (std::size_t i = 0; i < checked.size(); ++i) {
    const auto b = static_cast<unsigned char>(checked[i]);
    if (b < 0x20 && b != '\t') {
      return Error{chars::non_printable_error_message(b, "single-quoted scalar"),
                   pos::advance_within_line(start, content.substr(0, lead + i)),
                   ErrorKind::InvalidCharacter};
    }
  }
  return std::nullopt;
}

} // namespace

Scanned<ScalarToken> Lexer::try_consume_double_quoted(bool check_indent,
                                                      std::size_t parent_indent) {
  const auto opening = opening_quote(buf, '"');
  if (!opening)
    return {};
  const auto& [first, b] = *opening;
  // Blanks are one byte and one character each.
  const Pos quote{first.offset + b, first.pos.line, first.pos.column + b};
  consume_line();

  const Pos start{quote.byte_offset + 1, quote.line, quote.column + 1};
  auto outcome =
      lexer::quoted::scan_double_quoted_line(first.content.substr(b + 1), start, all_printable);
  if (auto* error = std::get_if<Error>(&outcome))
    return std::move(*error);
  if (auto* closed = std::get_if<lexer::quoted::DoubleQuotedClosed>(&outcome)) {
    if (!closed->rest.empty())
      quoted_tail = QuotedTail{closed->rest, closed->after_quote};
    return ScalarToken{std::move(closed->value.text),
                       span_of(quote.byte_offset, closed->after_quote.byte_offset)};
  }

  auto& open = std::get<lexer::quoted::DoubleQuotedOpen>(outcome);
  std::string value = std::move(open.value.text).take_string();
  bool escaped_break = open.escaped_break;
  std::size_t empty_lines = 0;
  for (;;) {
    const Line* next = buf.peek_next();
    if (!next)
      return Error{"unterminated double-quoted scalar", current_pos, ErrorKind::Syntax};
    const Line line = *next;
    if (lines::is_document_marker(line.content))
      return marker_inside(line.pos);
    const bool blank = lines::is_blank(line.content);
    if (check_indent && !blank && line.indent <= parent_indent) {
      return too_shallow(parent_indent + 1, line.indent, line.pos);
    }
    consume_line();
    if (blank) {
      ++empty_lines;
      continue;
    }
    // Folding: a line break between two lines is one space, or nothing after an escaped break;
    // each empty line between them is one line feed, escaped break or not (the escape removes
    // only the break it stands before).
    if (empty_lines > 0)
      value.append(empty_lines, '\n');
    else if (!escaped_break)
      value += ' ';
    empty_lines = 0;

    const std::size_t lead = leading_blanks(line.content);
    auto part = lexer::quoted::scan_double_quoted_line(
        line.content.substr(lead), pos::advance_within_line(line.pos, line.content.substr(0, lead)),
        all_printable);
    if (auto* error = std::get_if<Error>(&part))
      return std::move(*error);
    if (auto* more = std::get_if<lexer::quoted::DoubleQuotedOpen>(&part)) {
      more->value.push_into(value);
      if (value.size() > max_scalar_bytes)
        return too_long(line.pos);
      escaped_break = more->escaped_break;
      continue;
    }
    auto& closed = std::get<lexer::quoted::DoubleQuotedClosed>(part);
    closed.value.push_into(value);
    if (value.size() > max_scalar_bytes)
      return too_long(line.pos);
    if (!closed.rest.empty())
      quoted_tail = QuotedTail{closed.rest, closed.after_quote};
    return ScalarToken{MaybeOwnedText::owned(std::move(value)),
                       span_of(quote.byte_offset, current_pos.byte_offset)};
  }
}

Scanned<ScalarToken> Lexer::try_consume_single_quoted(std::size_t parent_indent) {
  const auto opening = opening_quote(buf, '\'');
  if (!opening)
    return {};
  const auto& [first, b] = *opening;
  const Pos quote{first.offset + b, first.pos.line, first.pos.column + b};
  consume_line();

  const std::string_view text = first.content.substr(b + 1);
  const Pos start{quote.byte_offset + 1, quote.line, quote.column + 1};
  const SingleClose close = find_single_close(text);
  if (close.at != std::string_view::npos) {
    const std::size_t k = close.at;
    // The limit is on the value: each "''" pair stands for one byte.
    if (k - close.pairs > max_scalar_bytes)
      return too_long(quote);
    if (!all_printable) {
      if (auto error = single_quoted_control(text, 0, text.substr(0, k), start))
        return *error;
    }
    if (k + 1 < text.size()) {
      quoted_tail = QuotedTail{text.substr(k + 1),
                               Pos{quote.byte_offset + k + 2, quote.line,
                                   quote.column + pos::count_chars(text.substr(0, k)) + 2}};
    }
    MaybeOwnedText value =
        close.pairs > 0 ? MaybeOwnedText::owned(lexer::quoted::unescape_single_quoted(text, k))
                        : MaybeOwnedText::of_view(text.substr(0, k));
    return ScalarToken{std::move(value), span_of(quote.byte_offset, quote.byte_offset + k + 2)};
  }

  if (!all_printable) {
    if (auto error = single_quoted_control(text, 0, text, start))
      return *error;
  }
  const std::string_view kept = trim_trailing_blanks(text);
  std::string value;
  value.reserve(kept.size());
  lexer::quoted::append_unescaped_single(value, kept, kept.size());
  for (;;) {
    const Line* next = buf.peek_next();
    if (!next)
      return Error{"unterminated single-quoted scalar", quote, ErrorKind::Syntax};
    const Line line = *next;
    if (lines::is_document_marker(line.content))
      return marker_inside(line.pos);
    consume_line();
    if (lines::is_blank(line.content)) {
      value += '\n';
      if (value.size() > max_scalar_bytes)
        return too_long(current_pos);
      continue;
    }
    if (parent_indent != 0 && line.indent < parent_indent) {
      return too_shallow(parent_indent, line.indent, line.pos);
    }
    // A single line break folds into a space; after empty lines their line feeds stand for it.
    if (value.empty() || value.back() != '\n')
      value += ' ';

    const std::size_t lead = leading_blanks(line.content);
    const std::string_view rest = line.content.substr(lead);
    const SingleClose line_close = find_single_close(rest);
    const bool closes = line_close.at != std::string_view::npos;
    const std::string_view part =
        closes ? rest.substr(0, line_close.at) : trim_trailing_blanks(rest);
    if (!all_printable) {
      const std::string_view checked = closes ? part : rest;
      if (auto error = single_quoted_control(line.content, lead, checked, line.pos))
        return *error;
    }
    lexer::quoted::append_unescaped_single(value, part, part.size());
    if (value.size() > max_scalar_bytes)
      return too_long(current_pos);
    if (closes) {
      if (line_close.at + 1 < rest.size()) {
        const std::size_t after = lead + line_close.at + 1;
        quoted_tail = QuotedTail{line.content.substr(after),
                                 pos::advance_within_line(line.pos, line.content.substr(0, after))};
      }
      return ScalarToken{MaybeOwnedText::owned(std::move(value)),
                         span_of(quote.byte_offset, current_pos.byte_offset)};
    }
  }
}

} // namespace yaml_parser
