#include "http/ip_rules.hpp"

#include <gtest/gtest.h>

#include "url/url.hpp"

namespace {

// Reads the host of "http://HOST/" through the URL parser, as the URL policy sees addresses.
http::IpAddress address_of(const std::string& host) {
  const url::Result<url::Url> u = url::parse("http://" + host + "/");
  EXPECT_TRUE(u.has_value()) << host;
  if (!u) {
    return {};
  }
  if (u->host_kind() == url::HostKind::ipv6) {
    return http::IpAddress::ipv6(u->ipv6_address());
  }
  EXPECT_EQ(u->host_kind(), url::HostKind::ipv4) << host;
  return http::IpAddress::ipv4(u->ipv4_address());
}

struct Case {
  const char* host;
  bool refused;
};

// One rule for an address written in a URL and for the peer of a direct connection.
TEST(IpRules, RefusedAddresses) {
  const Case cases[] = {
      {"127.0.0.1", true},
      {"127.1", true},
      {"127.255.255.254", true},
      {"10.1.2.3", true},
      {"172.16.0.1", true},
      {"172.31.0.1", true},
      {"172.32.0.1", false},
      {"172.15.255.255", false},
      {"192.168.0.1", true},
      {"192.169.0.1", false},
      {"169.254.1.1", true},
      {"0.0.0.0", true},
      {"0.0.0.1", true},
      {"0.1.2.3", true},
      {"1.0.0.0", false},
      {"100.64.0.1", true},
      {"100.127.255.255", true},
      {"100.128.0.1", false},
      {"192.0.0.8", true},
      {"198.18.0.1", true},
      {"224.0.0.1", true},
      {"255.255.255.255", true},
      {"223.255.255.255", false},
      {"192.0.1.1", false},
      {"198.20.0.1", false},
      {"8.8.8.8", false},
      {"93.184.216.34", false},
      {"[::]", true},
      {"[::1]", true},
      {"[fe80::1]", true},
      {"[febf::1]", true},
      {"[fec0::1]", true},
      {"[feff::1]", true},
      {"[fbff::1]", false},
      {"[fc00::1]", true},
      {"[fd00::1]", true},
      {"[::ffff:127.0.0.1]", true},
      {"[::ffff:10.0.0.1]", true},
      {"[::ffff:8.8.8.8]", false},
      {"[::ffff:100.64.0.1]", true},
      {"[::127.0.0.1]", true},
      {"[::8.8.8.8]", false},
      {"[64:ff9b::7f00:1]", true},
      {"[64:ff9b::808:808]", false},
      {"[2002:7f00:1::]", true},
      {"[2002:808:808::]", false},
      {"[ff02::1]", true},
      {"[2001:db8::1]", false},
      {"[2606:4700::1111]", false},
  };
  for (const Case& c : cases) {
    const http::IpAddress a = address_of(c.host);
    EXPECT_EQ(http::is_refused_address(a), c.refused) << c.host;
  }
}

} // namespace
