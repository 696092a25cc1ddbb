// ASCII character classes and letter case for the places that read ASCII syntax inside UTF-8
// text: numbers, escapes, schemes, hosts, header names, keywords. Every other byte (UTF-8 lead
// and continuation bytes included) is in no class and keeps its case. Unicode case and classes
// are not here: see the callers that need them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yaml_parser::ascii {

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
