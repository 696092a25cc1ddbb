/*
 * Renders a loading failure as one line of text: a fixed phrase per kind, with `detail` appended
 * except for the size and depth limits.
 */
#include "schema/error.hpp"

namespace schema {

std::string SchemaError::fmt() const {
  switch (kind) {
  case Kind::UrlNotPermitted:
    return "URL not permitted: " + detail;
  case Kind::FetchFailed:
    return "Fetch failed: " + detail;
  case Kind::SizeLimitExceeded:
    return "Schema response exceeded size limit";
  case Kind::ParseFailed:
    return "Schema parse failed: " + detail;
  case Kind::DepthLimitExceeded:
    return "Schema nesting depth exceeded limit";
  case Kind::UnexpectedContentType:
    return "Unexpected content type: " + detail;
  }
  // Reached only when `kind` holds none of the enumerators, since every case above returns.
  return detail;
}

} // namespace schema
