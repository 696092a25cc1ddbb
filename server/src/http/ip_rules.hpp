// Which IP addresses a download may not reach. Two rule sets over one address type: the host
// rule of the schema URL policy (addresses written in a URL) and the stricter rule applied to
// the address a direct connection actually goes to. No name resolution, no state.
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

/// The host rule of the schema URL policy. IPv4: 127.0.0.0/8, 10.0.0.0/8, 169.254.0.0/16,
/// 172.16.0.0/12, 192.168.0.0/16 and exactly 0.0.0.0. IPv6: ::, ::1, fe80::/10, fc00::/7, and
/// ::ffff:a.b.c.d when a.b.c.d is refused. Everything else passes, including the rest of
/// 0.0.0.0/8 and IPv4-compatible forms such as ::127.0.0.1.
bool is_refused_host_address(IpAddress address);

/// The rule for the peer of a direct connection: everything `is_refused_host_address` refuses,
/// plus the ranges that still reach this machine or a private network once a name has been
/// resolved: 0.0.0.0/8, 100.64.0.0/10 (carrier-grade NAT), 192.0.0.0/24, 198.18.0.0/15,
/// 224.0.0.0/3 (multicast, reserved, broadcast); IPv6 multicast ff00::/8 and site-local
/// fec0::/10; and the IPv4 address inside IPv4-mapped, IPv4-compatible (::a.b.c.d), NAT64
/// (64:ff9b::/96) and 6to4 (2002::/16) addresses, judged by this same IPv4 rule.
bool is_refused_peer_address(IpAddress address);

} // namespace http
