// ASCII-only letter case: protocol names, header names, hosts, keywords and file extensions are
// compared this way; other bytes (UTF-8 included) compare as they are.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

/// `c` with A-Z mapped to a-z; every other byte unchanged.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether `a` and `b` are equal once A-Z are mapped to a-z in both.
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
  return true;
}

} // namespace text
