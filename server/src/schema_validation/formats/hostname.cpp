// "hostname" (plain ASCII labels, byte lengths) and "idn-hostname" (the strict IDNA conversion).
#include "schema_validation/formats/formats.hpp"
#include "schema_validation/formats/idna.hpp"

namespace schema_validation::formats {
namespace {

bool is_label_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

bool is_valid_hostname(std::string_view text) {
  // The length is counted before the final dot is dropped, so a 253-byte name with a final
  // dot (254 bytes) is refused.
  if (text.empty() || text.size() > 253) {
    return false;
  }
  if (text.back() == '.') {
    text.remove_suffix(1);
  }
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      dot = text.size();
    }
    const std::string_view label = text.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (char c : label) {
      if (!is_label_byte(c)) {
        return false;
      }
    }
    if (dot == text.size()) {
      return true;
    }
    start = dot + 1;
  }
}

bool is_valid_idn_hostname(std::string_view text) { return strict_domain_to_ascii(text); }

} // namespace schema_validation::formats
