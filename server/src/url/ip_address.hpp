// IPv4 and IPv6 host parsing and serialization as the WHATWG URL rules define them: IPv4 in all
// its legacy forms ("127.1", "0x7f.1", "0177.0.0.1", "2130706433"), IPv6 with "::" compression
// and a dotted IPv4 tail.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/result.hpp"

namespace url::detail {

/// True when the last dot-separated label of an ASCII domain (ignoring one trailing empty label)
/// is all digits or a "0x" hex number: such a host must be an IPv4 address or nothing.
bool ends_in_a_number(std::string_view domain);

/// Parses an IPv4 host ("0x7f.1", "127.0.0.1."). The value is in host byte order.
Result<std::uint32_t> parse_ipv4(std::string_view input);

/// Parses the text between the brackets of an IPv6 host ("::ffff:127.0.0.1").
Result<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);

/// Appends "a.b.c.d".
void serialize_ipv4(std::string& out, std::uint32_t address);

/// Appends the compressed lower-case form without brackets ("::ffff:7f00:1").
void serialize_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address);

} // namespace url::detail
