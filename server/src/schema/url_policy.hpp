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
/// longer than 2048 bytes, not an absolute URL, a scheme other than http/https, or a host that
/// means this machine or a private network: the names "localhost" and "localhost.localdomain"
/// with every name below them, "ip6-localhost" and "ip6-loopback" (any case, with or without a
/// final dot), and every address `http::is_refused_address` refuses, the same rule whether or
/// not the download goes through a proxy. Pure; never throws except bad_alloc.
yaml_parser::Expected<std::string, SchemaError> validate_and_normalize_url(std::string_view url);

} // namespace schema
