// "uuid": the 8-4-4-4-12 hex layout; version and variant nibbles are not looked at.
#include "schema_validation/formats/formats.hpp"
#include "yaml_parser/ascii.hpp"

namespace schema_validation::formats {

bool is_valid_uuid(std::string_view text) {
  if (text.size() != 36) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') {
        return false;
      }
    } else if (!yaml_parser::ascii::is_hex(c)) {
      return false;
    }
  }
  return true;
}

} // namespace schema_validation::formats
