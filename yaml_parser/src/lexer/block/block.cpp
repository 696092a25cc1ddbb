#include "lexer/block/block.hpp"

#include "chars/chars.hpp"
#include "lexer/lexer.hpp"
#include "lines/lines.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/pos.hpp"
#include "yaml_parser/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace yaml_parser {
namespace lexer::block {

namespace {

// Header indicators are ASCII, so a byte index into the header text is also its character index.
Error header_error(std::string message, Pos indicator, std::size_t index) {
  return Error{std::move(message),
               Pos{indicator.byte_offset + 1 + index, indicator.line, indicator.column + 1 + index},
               ErrorKind::Syntax};
}

} // namespace

std::variant<BlockHeader, Error> parse_block_header(std::string_view text, Pos indicator) {
  BlockHeader header;
  bool have_chomp = false;
  std::size_t i = 0;
  for (; i < text.size() && !ascii::is_blank_or_break(text[i]); ++i) {
    const char c = text[i];
    if (c == '+' || c == '-') {
      if (have_chomp) {
        return header_error("duplicate chomp indicator in block scalar header", indicator, i);
      }
      have_chomp = true;
      header.chomp = c == '+' ? Chomp::Keep : Chomp::Strip;
    } else if (c >= '1' && c <= '9') {
      if (header.indent) {
        return header_error("duplicate indent indicator in block scalar header", indicator, i);
      }
      header.indent = static_cast<std::uint8_t>(c - '0');
    } else if (c == '0') {
      // A second digit after a first one is a duplicate, whatever it is.
      if (header.indent) {
        return header_error("duplicate indent indicator in block scalar header", indicator, i);
      }
      return header_error("indent indicator '0' is not valid in block scalar header", indicator, i);
    } else if (c == '#') {
      return header_error(
          "comment after block scalar indicator requires at least one space before '#'", indicator,
          i);
    } else {
      // Quote the whole character, not its first byte.
      const std::size_t len = utf8::decode(text, i).length;
      std::string message = "invalid block scalar indicator character '";
      message.append(text.substr(i, len));
      message += '\'';
      return header_error(std::move(message), indicator, i);
    }
  }
  const std::size_t blank_at = i;
  while (i < text.size() && ascii::is_blank_or_break(text[i]))
    ++i;
  if (i < text.size() && text[i] != '#') {
    return header_error("invalid content after block scalar indicator", indicator, blank_at);
  }
  if (i < text.size()) {
    // The header before the "#" is ASCII: its byte index is its column. A header is read once
    // per scalar, so its comment is checked without the whole-text shortcut.
    const std::size_t from = i + 1;
    if (auto error = lexer::check_comment_text(
            text.substr(from),
            Pos{indicator.byte_offset + 1 + from, indicator.line, indicator.column + 1 + from},
            false)) {
      return std::move(*error);
    }
  }
  return header;
}

std::string apply_chomping(std::string value, std::size_t trailing_blank_lines, Chomp chomp) {
  switch (chomp) {
  case Chomp::Strip:
    if (!value.empty() && value.back() == '\n')
      value.pop_back();
    break;
  case Chomp::Clip:
    // The value already ends with the last content line's break when that line had one; a last
    // line that ends the text without a break gives none, and clip adds none.
    break;
  case Chomp::Keep:
    value.append(trailing_blank_lines, '\n');
    break;
  }
  return value;
}

} // namespace lexer::block

namespace {

constexpr std::size_t no_parent = std::numeric_limits<std::size_t>::max();

enum class Style { Literal, Folded };

// The content indentation read off the first non-blank line after the header, or std::nullopt when
// the body ends first (a non-blank line indented at most `parent_indent`, or the end of the text).
// Looks only that far: scanning the whole remaining body (as the dedent look-ahead does at the
// top level) for every block scalar would make a text of many of them quadratic. Lines pushed
// back in front of the text come first, as they will for the body; nothing is taken.
std::optional<std::size_t> first_content_indent(const LineBuffer& buf, std::size_t parent_indent) {
  const auto decide = [&](const Line& line) -> std::optional<std::optional<std::size_t>> {
    if (lines::is_blank(line.content))
      return std::nullopt;
    // A document marker ends the scalar: the lines before it hold no content.
    if ((line.indent == 0 && lines::is_document_marker(line.content)) ||
        (parent_indent != no_parent && line.indent <= parent_indent)) {
      return std::optional<std::size_t>{};
    }
    return std::optional<std::size_t>{line.indent};
  };
  for (const Line& line : buf.lookahead) {
    if (auto found = decide(line))
      return *found;
  }
  if (!buf.primed)
    return std::nullopt;
  if (auto found = decide(*buf.primed))
    return *found;
  std::string_view text = buf.rest;
  Pos at = buf.rest_pos;
  while (auto scanned = lines::scan_line(text, at)) {
    if (auto found = decide(scanned->first))
      return *found;
    text = scanned->second;
    at = lines::pos_after_line(scanned->first);
  }
  return std::nullopt;
}

bool only_spaces(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

Scanned<BlockScalarToken> scan_block_scalar(Lexer& lx, std::size_t parent_indent, Style style) {
  const char indicator_char = style == Style::Literal ? '|' : '>';
  const Line* next = lx.buf.peek_next();
  if (!next)
    return std::monostate{};
  const std::string_view content = next->content;
  const std::size_t blanks = content.find_first_not_of(" \t");
  if (blanks == std::string_view::npos || content[blanks] != indicator_char)
    return std::monostate{};

  // Blanks are ASCII: their byte count is their character count.
  const Pos indicator{next->offset + blanks, next->pos.line, next->pos.column + blanks};
  const std::string_view header_text = content.substr(blanks + 1);
  lx.consume_line();

  auto header_or_error = lexer::block::parse_block_header(header_text, indicator);
  if (auto* err = std::get_if<Error>(&header_or_error))
    return std::move(*err);
  const auto header = std::get<lexer::block::BlockHeader>(header_or_error);

  std::size_t p = 0;
  bool p_given = true;
  if (header.indent) {
    p = (parent_indent == no_parent ? 0 : parent_indent) + *header.indent;
  } else if (auto detected = first_content_indent(lx.buf, parent_indent)) {
    p = *detected;
  } else {
    p = parent_indent == no_parent ? 1 : parent_indent + 1;
    p_given = false;
  }

  std::string value;
  std::size_t blank_lines = 0;
  bool have_content = false;
  bool prev_more_indented = false;
  bool last_had_break = false;

  while (const Line* line = lx.buf.peek_next()) {
    const std::string_view text_of_line = line->content;
    if (!text_of_line.empty() && text_of_line.front() == '\t') {
      const Pos at = line->pos;
      lx.consume_line();
      return Error{"tab character is not valid indentation in a block scalar", at,
                   ErrorKind::Syntax};
    }
    if (line->indent == 0 && lines::is_document_marker(line->content))
      break;
    // A blank line that ends the text without a break holds no line break to keep.
    const std::size_t blank_break = line->break_kind == BreakKind::Eof ? 0 : 1;
    if (line->indent < p) {
      if (!lines::is_blank(text_of_line))
        break;
      lx.consume_line();
      blank_lines += blank_break;
      continue;
    }
    // A line pushed back by the lexer may carry a column as its indent rather than a count of
    // leading spaces: never cut past its end.
    const std::size_t cut = p < text_of_line.size() ? p : text_of_line.size();
    const std::string_view text = text_of_line.substr(cut);
    // Under an indentation indicator a leading line of spaces deeper than the content is
    // content: its spaces beyond the indentation are part of the value. Only a detected
    // indentation makes such a line an error, since the first content line sets it.
    if (text.empty() || (!have_content && only_spaces(text) && !header.indent)) {
      if (!text.empty() && p_given) {
        const Pos at = line->pos;
        lx.consume_line();
        return Error{"block scalar blank line has more indentation than the content", at,
                     ErrorKind::Syntax};
      }
      lx.consume_line();
      blank_lines += blank_break;
      continue;
    }

    if (!lx.all_printable) {
      if (auto bad = chars::find_non_c_printable(text)) {
        const std::size_t at_byte = cut + bad->first;
        const Pos at{line->offset + at_byte, line->pos.line,
                     line->pos.column + pos::column_at(text_of_line, at_byte)};
        lx.consume_line();
        return Error{chars::non_printable_error_message(bad->second, "block scalar"), at,
                     ErrorKind::InvalidCharacter};
      }
    }

    const bool has_break = line->break_kind != BreakKind::Eof;
    if (style == Style::Literal) {
      value.append(blank_lines, '\n');
      value.append(text);
      if (has_break)
        value.push_back('\n');
    } else {
      const bool more_indented = line->indent > p || text.front() == '\t';
      if (!have_content) {
        value.append(blank_lines, '\n');
      } else if (blank_lines > 0) {
        value.append(blank_lines + ((more_indented || prev_more_indented) ? 1 : 0), '\n');
      } else {
        value.push_back((more_indented || prev_more_indented) ? '\n' : ' ');
      }
      value.append(text);
      prev_more_indented = more_indented;
      last_had_break = has_break;
    }
    blank_lines = 0;
    have_content = true;
    lx.consume_line();
  }

  if (style == Style::Folded && have_content && last_had_break)
    value.push_back('\n');
  value = lexer::block::apply_chomping(std::move(value), blank_lines, header.chomp);
  const Span span{static_cast<std::uint32_t>(indicator.byte_offset),
                  static_cast<std::uint32_t>(lx.current_pos.byte_offset)};
  return BlockScalarToken{MaybeOwnedText::owned(std::move(value)), header.chomp, span};
}

} // namespace

Scanned<BlockScalarToken> Lexer::try_consume_literal_block_scalar(std::size_t parent_indent) {
  return scan_block_scalar(*this, parent_indent, Style::Literal);
}

Scanned<BlockScalarToken> Lexer::try_consume_folded_block_scalar(std::size_t parent_indent) {
  return scan_block_scalar(*this, parent_indent, Style::Folded);
}

} // namespace yaml_parser
