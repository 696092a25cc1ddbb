// "uri-template": only the brace structure and control bytes are checked.
#include "schema_validation/formats/formats.hpp"

namespace schema_validation::formats {

bool is_valid_uri_template(std::string_view text) {
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      return false;
    }
    if (c == '{') {
      if (open || i + 1 == text.size()) {
        return false;
      }
      open = true;
    } else if (c == '}') {
      if (!open) {
        return false;
      }
      open = false;
    }
  }
  return !open;
}

} // namespace schema_validation::formats
