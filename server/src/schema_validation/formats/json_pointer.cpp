// "json-pointer" and "relative-json-pointer": syntax only, nothing is resolved.
#include "schema_validation/formats/formats.hpp"

namespace schema_validation::formats {

// Scans the text once for badly escaped "~"; the relative form strips its leading digits and hands
// what remains to the same scan.
bool is_valid_json_pointer(std::string_view text) {
  if (text.empty()) {
    return true;
  }
  if (text[0] != '/') {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The end test precedes the read of the next byte, so a trailing "~" fails without reading
    // past the text.
    if (text[i] == '~' && (i + 1 == text.size() || (text[i + 1] != '0' && text[i + 1] != '1'))) {
      return false;
    }
  }
  return true;
}

bool is_valid_relative_json_pointer(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  if (digits == 0) {
    return false;
  }
  const std::string_view rest = text.substr(digits);
  // For "2" the remainder is empty, which counts as a valid pointer.
  return rest == "#" || is_valid_json_pointer(rest);
}

} // namespace schema_validation::formats
