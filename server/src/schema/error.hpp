// The closed set of schema-loading failures and their fixed messages. Loading reports only
// these; compilation and reference resolution report nothing at all.
#pragma once

#include <cstdint>
#include <string>

namespace schema {

struct SchemaError {
  enum class Kind : std::uint8_t {
    UrlNotPermitted,       ///< detail: the reason
    FetchFailed,           ///< detail: the HTTP client's or body reader's error text
    SizeLimitExceeded,     ///< no detail
    ParseFailed,           ///< detail: the JSON reader's text or "not a JSON Schema"
    DepthLimitExceeded,    ///< no detail
    UnexpectedContentType, ///< detail: the sanitized content type
  };

  Kind kind = Kind::FetchFailed;
  std::string detail;

  /// The message shown for this failure, e.g. "URL not permitted: scheme 'ftp' is not
  /// permitted" or "Schema response exceeded size limit".
  std::string fmt() const;
};

} // namespace schema
