// Character classes of YAML 1.2 shared by the scanners, the escape decoder of double-quoted
// scalars, and the one check every entry point runs on outside bytes. UTF-8 itself is
// yaml_parser/utf8.hpp.
#pragma once

#include "yaml_parser/error.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace yaml_parser::chars {

/// YAML's ns-char: a printable character other than a blank or a break.
bool is_ns_char(char32_t c);

/// One byte of the URI set other than the "%" escape: ASCII letters and digits and
/// !#$&'()*+,-./:;=?@[]_~.
bool is_uri_char(char c);

/// One character of a tag: the URI set without "!" and the flow indicators ("%" escapes are the
/// tag scanner's business).
bool is_ns_tag_char_single(char32_t c);

/// The first character outside what may stand inside one line (C0 controls other than tab, LF and
/// CR included, U+007F, U+0080-U+009F except U+0085, U+FFFE, U+FFFF): (byte offset, character).
std::optional<std::pair<std::size_t, char32_t>> find_non_c_printable(std::string_view text);

/// Index of the first byte below 0x20 other than tab, the only characters that quoted text may
/// not hold as written; npos when none. O(size).
std::size_t find_control_except_tab(std::string_view text);

/// Like `find_non_c_printable` but LF and CR pass: one answer for a whole multi-line text.
std::optional<std::pair<std::size_t, char32_t>>
find_non_c_printable_except_breaks(std::string_view text);

/// "non-printable character U+XXXX is not allowed in <context>".
std::string non_printable_error_message(char32_t c, std::string_view context);

/// "U+" and the code point in upper-case hexadecimal, at least four digits.
std::string code_point_text(char32_t c);

/// The escape after a backslash: (code point, bytes used including the escape letter).
std::optional<std::pair<char32_t, std::size_t>> decode_escape(std::string_view after_backslash);

/// A hexadecimal escape: `text` starts at the letter x, u or U, then exactly `n` hex digits.
/// Returns (code point, n + 1); std::nullopt for a short run, a non-digit or a non-scalar value.
std::optional<std::pair<char32_t, std::size_t>> decode_hex_escape(std::string_view text,
                                                                  std::size_t n);

/// The largest text the parser takes: byte offsets in spans are 32-bit.
inline constexpr std::size_t max_text_bytes = 0xFFFFFFFFu;

/// What one pass over a whole text finds: the refusal of an entry point (not UTF-8, too large)
/// and whether any character other than CR and LF falls outside the printable set.
struct TextCheck {
  std::optional<Error> error;
  bool all_printable = true;
};

/// One linear pass: `validate_text` and `find_non_c_printable_except_breaks` together.
TextCheck check_text(std::string_view text);

/// Checks outside bytes once, before any scanner runs: a text that is not UTF-8 gives one
/// InvalidCharacter error at its first bad byte; a text of 4 GiB or more gives a Syntax error.
std::optional<Error> validate_text(std::string_view text);

} // namespace yaml_parser::chars
