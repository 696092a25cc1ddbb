// The strict internationalised-domain-name conversion the idn-* formats need: the URL layer's
// UTS 46 mapping (libidn2 on non-ASCII labels, re-checked "xn--" labels) followed by the checks a
// URL host does not make: STD3 ASCII characters, hyphen placement, DNS lengths and the bidi rule.
#pragma once

#include <string_view>

namespace schema_validation::formats {

/// True when `domain` (UTF-8) converts to ASCII under the strict rules: every label of the
/// result is 1 to 63 bytes of "a"-"z", "0"-"9" and "-", neither begins nor ends with "-", has
/// "--" at bytes 2-3 only as a checked "xn--" label, and the result is at most 253 bytes; one
/// final "." (the root) is allowed; when a label holds right-to-left text, every label satisfies
/// the bidi rule (bidi.hpp). O(length), plus libidn2 for non-ASCII labels.
bool strict_domain_to_ascii(std::string_view domain);

} // namespace schema_validation::formats
