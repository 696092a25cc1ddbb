// The IPv6 address text shared by the "ipv6" format and the IP literals of IRIs, which allow no
// zone suffix.
#pragma once

#include <string_view>

namespace schema_validation::formats {

/// True when `text` is exactly an IPv6 address in text form: 8 groups of 1-4 hex digits, or
/// fewer with one "::", the last two optionally written as a dotted IPv4 address. No zone.
bool is_valid_ipv6_address(std::string_view text);

} // namespace schema_validation::formats
