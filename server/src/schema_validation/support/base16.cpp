/*
 * Turns each pair of hex digits into one byte, and an odd length or a bad digit anywhere gives no
 * result at all.
 */
#include "schema_validation/support/base_encoding.hpp"
#include "yaml_parser/ascii.hpp"

namespace schema_validation::support {

std::optional<std::string> decode_base16(std::string_view text) {
  if (text.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = yaml_parser::ascii::hex_digit_value(text[i]);
    const int low = yaml_parser::ascii::hex_digit_value(text[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // "4a" gives 4 and 10, so (4 << 4) | 10 is 0x4A.
    out += static_cast<char>((high << 4) | low);
  }
  return out;
}

} // namespace schema_validation::support
