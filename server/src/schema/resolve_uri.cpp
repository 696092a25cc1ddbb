/*
 * Tries the reference as an absolute URL first and only then joins it onto the base, so an
 * absolute reference needs no base.
 */
#include "schema/resolve_uri.hpp"

#include "url/url.hpp"

namespace schema {

std::optional<std::string> resolve_uri(std::optional<std::string_view> base,
                                       std::string_view reference) {
  if (url::parse(reference).has_value()) {
    return std::string(reference);
  }
  if (!base) {
    return std::nullopt;
  }
  const auto joined = url::join(*base, reference);
  if (!joined) {
    return std::nullopt;
  }
  return std::string(joined->href());
}

} // namespace schema
