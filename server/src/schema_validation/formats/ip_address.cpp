// "ipv4" and "ipv6": the textual address forms, checked without converting to numbers beyond a
// single dotted part.
#include "schema_validation/formats/formats.hpp"
#include "schema_validation/formats/ip_literal.hpp"
#include "yaml_parser/ascii.hpp"

namespace schema_validation::formats {
namespace {

// 1 to 4 hex digits.
bool is_group(std::string_view s) {
  if (s.empty() || s.size() > 4) {
    return false;
  }
  for (char c : s) {
    if (!yaml_parser::ascii::is_hex(c)) {
      return false;
    }
  }
  return true;
}

// Groups separated by single ":", or the empty text (0 groups). Returns the number of groups,
// or -1 when the text is not such a list.
int count_groups(std::string_view s) {
  if (s.empty()) {
    return 0;
  }
  int groups = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t colon = s.find(':', start);
    if (colon == std::string_view::npos) {
      colon = s.size();
    }
    if (!is_group(s.substr(start, colon - start))) {
      return -1;
    }
    ++groups;
    if (colon == s.size()) {
      return groups;
    }
    start = colon + 1;
  }
}

} // namespace

bool is_valid_ipv4(std::string_view text) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      dot = text.size();
    }
    const std::string_view part = text.substr(start, dot - start);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) {
      return false;
    }
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') {
        return false;
      }
      value = value * 10 + (c - '0');
    }
    if (value > 255 || ++parts > 4) {
      return false;
    }
    if (dot == text.size()) {
      return parts == 4;
    }
    start = dot + 1;
  }
}

bool is_valid_ipv6_address(std::string_view text) {
  int total = 8;
  // A dotted tail after the last ":" stands for the last two groups.
  const std::size_t last_colon = text.rfind(':');
  if (last_colon == std::string_view::npos) {
    return false;
  }
  if (text.find('.', last_colon + 1) != std::string_view::npos) {
    if (!is_valid_ipv4(text.substr(last_colon + 1))) {
      return false;
    }
    total = 6;
    // Keep the ":" of a "::" that ends right before the tail; drop a lone separator.
    const bool double_colon = last_colon > 0 && text[last_colon - 1] == ':';
    text = text.substr(0, double_colon ? last_colon + 1 : last_colon);
    if (text.empty()) {
      return false;
    }
  }
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    return count_groups(text) == total && !text.empty();
  }
  if (text.find("::", gap + 1) != std::string_view::npos) {
    return false;
  }
  const int before = count_groups(text.substr(0, gap));
  const int after = count_groups(text.substr(gap + 2));
  return before >= 0 && after >= 0 && before + after <= total - 1;
}

bool is_valid_ipv6(std::string_view text) {
  const std::size_t zone = text.find('%');
  if (zone == 0) {
    return false;
  }
  return is_valid_ipv6_address(text.substr(0, zone));
}

} // namespace schema_validation::formats
