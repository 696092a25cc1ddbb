// Strict RFC 4648 decoders for the contentEncoding keyword: the whole text must be encoded data
// (no white space or line breaks), a whole number of blocks, with correct padding and the unused
// bits of the last symbol zero, so each byte string has exactly one accepted encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace schema_validation::support {

/// Base16: pairs of hex digits, either case; no padding. The empty text decodes to no bytes.
std::optional<std::string> decode_base16(std::string_view text);

/// Base32, upper-case alphabet A-Z 2-7: blocks of 8 symbols, the last one padded with 1, 3, 4 or
/// 6 "=" when it carries 4, 3, 2 or 1 bytes.
std::optional<std::string> decode_base32(std::string_view text);

/// Base64, alphabet A-Z a-z 0-9 "+" "/": blocks of 4 symbols, the last one padded with 1 or 2 "="
/// when it carries 2 or 1 bytes.
std::optional<std::string> decode_base64(std::string_view text);

/// Base64 with the URL- and file-name-safe alphabet ("-" and "_" for "+" and "/"); padding as
/// for `decode_base64`.
std::optional<std::string> decode_base64url(std::string_view text);

} // namespace schema_validation::support
