// "email" and "idn-email": only the domain after the last "@" is checked; the local part just has
// to be there.
#include "schema_validation/formats/formats.hpp"
#include "schema_validation/formats/idna.hpp"

namespace schema_validation::formats {

bool is_valid_email(std::string_view text) {
  const std::size_t at = text.rfind('@');
  if (at == std::string_view::npos || at == 0) {
    return false;
  }
  const std::string_view domain = text.substr(at + 1);
  return !domain.empty() && domain.find('.') != std::string_view::npos && domain.front() != '.' &&
         domain.back() != '.';
}

bool is_valid_idn_email(std::string_view text) {
  const std::size_t at = text.rfind('@');
  if (at == std::string_view::npos || at == 0) {
    return false;
  }
  return strict_domain_to_ascii(text.substr(at + 1));
}

} // namespace schema_validation::formats
