// Plain (unquoted) scalars: the line scans of block and flow context, the first-character test
// and the trailing-comment split. `Lexer::try_consume_plain_scalar` is implemented in plain.cpp.
#pragma once

#include "lines/lines.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace yaml_parser::lexer::plain {

/// Where a plain scalar would start on the next line.
struct FirstLine {
  std::size_t start = 0;  ///< byte index of its first character in the line's content
  Pos pos;                ///< position of that character
  std::size_t length = 0; ///< byte length of the scalar's text on the line
};

/// The first-line record for the next line of `buf`, nothing taken; std::nullopt when no plain
/// scalar starts there.
std::optional<FirstLine> peek_plain_scalar_first_line(const LineBuffer& buf);

/// Whether `ch`, the first character of `text`, may start a plain scalar in block context.
bool ns_plain_first_block(char32_t ch, std::string_view text);

/// The prefix of `text` that is plain-scalar text in block context, without trailing blanks.
std::string_view scan_plain_line_block(std::string_view text);

/// The same for a `text` after which the source goes on: `readable` (at least `text.size()`)
/// bytes from `text.data()` on may be read, so short texts are scanned in whole blocks.
std::string_view scan_plain_line_block_in(std::string_view text, std::size_t readable);

/// The same in flow context ("[", "]", "{", "}", "," stop; ":" before a flow indicator stops).
std::string_view scan_plain_line_flow(std::string_view text);

/// The text after the first "#" at the start of `text` or after a blank; std::nullopt without one.
std::optional<std::string_view> extract_trailing_comment(std::string_view text);

} // namespace yaml_parser::lexer::plain
