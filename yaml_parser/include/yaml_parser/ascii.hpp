// ASCII character classes, letter case and hexadecimal digits for the places that read or write
// ASCII syntax inside UTF-8 text: blanks and breaks, numbers, escapes, schemes, hosts, header
// names, keywords. Every other byte (UTF-8 lead and continuation bytes included) is in no class
// and keeps its case. Unicode case and classes are not here: see the callers that need them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yaml_parser::ascii {

/// A blank: space or tab, what separates tokens on one line. (A form feed or a vertical tab is
/// no blank in YAML.)
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

/// A line break byte: LF or CR (a CR LF pair is two). U+0085, U+2028 and U+2029 are not breaks.
constexpr bool is_break(char c) { return c == '\n' || c == '\r'; }

/// A blank or a line break byte: space, tab, LF, CR.
constexpr bool is_blank_or_break(char c) { return is_blank(c) || is_break(c); }

/// 0-9.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// 0-9, a-f, A-F.
constexpr bool is_hex(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// A-Z.
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

/// a-z.
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

/// A-Z, a-z.
constexpr bool is_alpha(char c) { return is_upper(c) || is_lower(c); }

/// A-Z, a-z, 0-9.
constexpr bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }

/// 0-15 for the hexadecimal digits 0-9, a-f and A-F; -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (is_digit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

/// The digits of base 16 in either letter case, indexed by their value.
inline constexpr std::string_view hex_digits_lower = "0123456789abcdef";
inline constexpr std::string_view hex_digits_upper = "0123456789ABCDEF";

/// Which letters `append_hex` writes for the digits 10-15.
enum class HexCase : std::uint8_t { lower, upper };

/// Appends `value` in base 16, most significant digit first and without a prefix, with zeros in
/// front up to `min_digits` digits (at most 16): a byte as two digits is `min_digits` 2.
inline void append_hex(std::string& out, std::uint64_t value, std::size_t min_digits = 1,
                       HexCase letters = HexCase::lower) {
  const std::string_view digits = letters == HexCase::upper ? hex_digits_upper : hex_digits_lower;
  char buffer[16];
  std::size_t n = 0;
  do {
    buffer[n++] = digits[value & 0xF];
    value >>= 4;
  } while (value != 0 || (n < min_digits && n < sizeof buffer));
  while (n > 0)
    out += buffer[--n];
}

/// One of YAML's indicator characters, the characters with a syntactic meaning of their own:
/// - ? : , [ ] { } # & * ! | > ' " % @ and the backquote. (Whether one may still start a plain
/// scalar, as "-", "?" and ":" may before a safe character, is the reader's business.)
constexpr bool is_indicator(char c) {
  switch (c) {
  case '-':
  case '?':
  case ':':
  case ',':
  case '[':
  case ']':
  case '{':
  case '}':
  case '#':
  case '&':
  case '*':
  case '!':
  case '|':
  case '>':
  case '\'':
  case '"':
  case '%':
  case '@':
  case '`':
    return true;
  default:
    return false;
  }
}

/// One of the flow indicators , [ ] { }: they end plain text and names inside flow collections.
constexpr bool is_flow_indicator(char c) {
  return c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
}

/// `c` with A-Z mapped to a-z; every other byte unchanged.
constexpr char to_lower(char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

/// Maps A-Z to a-z in place; every other byte unchanged. O(size).
inline void lower_in_place(std::string& text) {
  for (char& c : text)
    c = to_lower(c);
}

/// Whether `a` and `b` are equal once A-Z are mapped to a-z in both. O(size).
constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i]))
      return false;
  return true;
}

} // namespace yaml_parser::ascii
