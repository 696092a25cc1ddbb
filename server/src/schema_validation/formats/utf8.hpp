// UTF-8 reading for the format checks that look at characters (IRIs) or need well-formed text
// before handing it to libidn2.
#pragma once

#include <cstddef>
#include <string_view>

namespace schema_validation::formats {

/// Decodes the well-formed UTF-8 sequence at byte `pos` of `s` into `code_point` and returns its
/// length in bytes (1-4), or 0 when no well-formed sequence starts there (overlong forms,
/// surrogates and values above U+10FFFF are ill-formed). `pos` must be < `s.size()`.
std::size_t decode_utf8(std::string_view s, std::size_t pos, char32_t& code_point);

/// True when all of `s` is well-formed UTF-8. O(length).
bool is_valid_utf8(std::string_view s);

} // namespace schema_validation::formats
