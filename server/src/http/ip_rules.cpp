/*
 * Judges an address by comparing its leading bits with fixed ranges. An IPv4 address goes straight
 * to the IPv4 table. An IPv6 address meets the IPv6 ranges first; if it passes them but carries an
 * IPv4 address, that one is taken out and put through the same table.
 */
#include "http/ip_rules.hpp"

namespace http {
namespace {

bool in_v4(std::uint32_t address, std::uint32_t network, unsigned prefix) {
  const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  return (address & mask) == network;
}

bool refused_v4(std::uint32_t a) {
  return in_v4(a, 0x00000000, 8) || in_v4(a, 0x0a000000, 8) || in_v4(a, 0x64400000, 10) ||
         in_v4(a, 0x7f000000, 8) || in_v4(a, 0xa9fe0000, 16) || in_v4(a, 0xac100000, 12) ||
         in_v4(a, 0xc0000000, 24) || in_v4(a, 0xc0a80000, 16) || in_v4(a, 0xc6120000, 15) ||
         in_v4(a, 0xe0000000, 3);
}

bool first_pieces_zero(const std::array<std::uint16_t, 8>& p, int count) {
  for (int i = 0; i < count; ++i) {
    if (p[i] != 0) {
      return false;
    }
  }
  return true;
}

std::uint32_t v4_from(std::uint16_t high, std::uint16_t low) {
  return (std::uint32_t{high} << 16) | low;
}

} // namespace

bool is_refused_address(IpAddress address) {
  if (!address.is_v6) {
    return refused_v4(address.v4);
  }
  const auto& p = address.v6;
  if (first_pieces_zero(p, 7) && p[7] <= 1) {
    return true; // :: and ::1
  }
  if ((p[0] & 0xffc0) == 0xfe80 || (p[0] & 0xffc0) == 0xfec0 || (p[0] & 0xfe00) == 0xfc00 ||
      (p[0] & 0xff00) == 0xff00) {
    return true;
  }
  // Forms that carry an IPv4 address a packet may end up at.
  const bool mapped = first_pieces_zero(p, 5) && p[5] == 0xffff;
  const bool compatible = first_pieces_zero(p, 6);
  const bool nat64 =
      p[0] == 0x0064 && p[1] == 0xff9b && p[2] == 0 && p[3] == 0 && p[4] == 0 && p[5] == 0;
  if (mapped || compatible || nat64) {
    return refused_v4(v4_from(p[6], p[7]));
  }
  if (p[0] == 0x2002) {
    // The IPv4 address follows the 2002 piece here: 2002:a00:1:: gives 0x0a000001, 10.0.0.1.
    return refused_v4(v4_from(p[1], p[2]));
  }
  return false;
}

} // namespace http
