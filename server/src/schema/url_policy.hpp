// Which schema URLs may be downloaded at all, and the normalized text that keys every cache
// entry. Only the text is judged: no name is resolved here (the HTTP layer checks the address a
// direct connection actually reaches).
#pragma once

#include "schema/error.hpp"
#include "yaml_parser/expected.hpp"

#include <string>
#include <string_view>

namespace schema {

/// The URL's serialization after WHATWG parsing (scheme and host lower-cased, default port
/// dropped, "/" for an empty path), or `SchemaError::Kind::UrlNotPermitted` with the reason:
/// longer than 2048 bytes, not an absolute URL, a scheme other than http/https, or a local or
/// private host: the names "localhost", "*.localhost" and "localhost.localdomain" (any case, with
/// or without a final dot), loopback/private/link-local IPv4 and IPv6, 0.0.0.0, mapped IPv4
/// forms of those. Pure; never throws except bad_alloc.
yaml_parser::Expected<std::string, SchemaError> validate_and_normalize_url(std::string_view url);

} // namespace schema
