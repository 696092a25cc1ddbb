// "uri" and "uri-reference": deliberately shallow; only the scheme is looked at.
#include "schema_validation/formats/formats.hpp"
#include "yaml_parser/ascii.hpp"

namespace schema_validation::formats {
namespace {} // namespace

// Accepts text whose part before the first colon is a well-formed scheme; "a+b:" passes, "1a:x"
// fails on its first character.
bool is_valid_uri(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !yaml_parser::ascii::is_alpha(text[0])) {
    return false;
  }
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!yaml_parser::ascii::is_alpha(c) && !yaml_parser::ascii::is_digit(c) && c != '+' &&
        c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

bool is_valid_uri_reference(std::string_view text) {
  // Emptiness is tested first so that text[0] exists. A leading '/', '?' or '#' cannot begin a
  // scheme, so "/a:b" passes despite its colon.
  if (text.empty() || text[0] == '/' || text[0] == '?' || text[0] == '#') {
    return true;
  }
  return text.find(':') == std::string_view::npos || is_valid_uri(text);
}

} // namespace schema_validation::formats
