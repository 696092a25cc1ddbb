// Which IP addresses a download may not reach: one rule, applied to an address written in a
// schema URL (before any request, with or without a proxy) and to the address a direct
// connection actually goes to (after name resolution). No name resolution, no state.
#pragma once

#include <array>
#include <cstdint>

namespace http {

/// One IPv4 or IPv6 address, by value.
struct IpAddress {
  bool is_v6 = false;
  /// IPv4 in host byte order (127.0.0.1 is 0x7f000001); 0 for IPv6.
  std::uint32_t v4 = 0;
  /// The eight 16-bit pieces of an IPv6 address, most significant first; zero for IPv4.
  std::array<std::uint16_t, 8> v6{};

  static IpAddress ipv4(std::uint32_t address) { return IpAddress{false, address, {}}; }
  static IpAddress ipv6(const std::array<std::uint16_t, 8>& pieces) {
    return IpAddress{true, 0, pieces};
  }
};

/// True for an address that reaches this machine, a private or shared network, or no single
/// host. IPv4: 0.0.0.0/8, 10.0.0.0/8, 100.64.0.0/10 (carrier-grade NAT), 127.0.0.0/8,
/// 169.254.0.0/16, 172.16.0.0/12, 192.0.0.0/24, 192.168.0.0/16, 198.18.0.0/15 and 224.0.0.0/3
/// (multicast, reserved, broadcast). IPv6: :: and ::1, fe80::/10, fec0::/10 (site-local),
/// fc00::/7, multicast ff00::/8, and the IPv4 address inside IPv4-mapped (::ffff:a.b.c.d),
/// IPv4-compatible (::a.b.c.d), NAT64 (64:ff9b::/96) and 6to4 (2002::/16) addresses, judged by
/// the IPv4 rule. A proxy would connect to an address written in a URL without the check a
/// direct connection makes, so the URL policy judges it by this same rule.
bool is_refused_address(IpAddress address);

} // namespace http
