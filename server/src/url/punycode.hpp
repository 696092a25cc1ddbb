// Punycode (RFC 3492) decoding of one IDNA label, needed to check "xn--" labels that libidn2
// passes through unchecked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

/// Decodes the part of an A-label after "xn--" into UTF-8. Nothing when the text is not valid
/// Punycode, overflows, or yields a surrogate or a value above U+10FFFF. O(n^2) in the label
/// length, as the algorithm is; labels are short.
std::optional<std::string> punycode_decode(std::string_view input);

} // namespace url::detail
