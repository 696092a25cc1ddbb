// The host parser: bracketed IPv6, opaque hosts of non-special schemes, and domains of special
// schemes (percent-decoded, mapped to ASCII, then read as IPv4 when they end in a number).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "url/result.hpp"
#include "url/url.hpp"

namespace url::detail {

/// A parsed host; `text` is its serialization (IPv6 with brackets).
struct HostValue {
  HostKind kind = HostKind::none;
  std::string text;
  std::uint32_t ipv4 = 0;
  std::array<std::uint16_t, 8> ipv6{};
};

/// Parses a non-empty host text as written between "//" (after userinfo) and the port or path.
/// `is_opaque` is true for non-special schemes. `input` must be valid UTF-8.
Result<HostValue> parse_host(std::string_view input, bool is_opaque);

} // namespace url::detail
