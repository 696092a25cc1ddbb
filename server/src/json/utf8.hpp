// Internal to the JSON layer: making arbitrary bytes safe to show as text.
#pragma once

#include <string>
#include <string_view>

namespace json::utf8 {

/// `bytes` with every ill-formed UTF-8 sequence (stray continuation byte, truncated, overlong or
/// surrogate encoding, above U+10FFFF) replaced by U+FFFD, one per maximal ill-formed subpart.
/// Well-formed text comes back unchanged. O(size).
std::string sanitize(std::string_view bytes);

} // namespace json::utf8
