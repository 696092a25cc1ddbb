#include "http/ip_rules.hpp"

#include <gtest/gtest.h>

#include "url/url.hpp"

namespace {

// Reads the host of "http://HOST/" through the URL parser, as the URL policy and the tests of
// the peer rule both see addresses.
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
  bool host_refused; // the URL policy's rule
  bool peer_refused; // the connect-time rule
};

TEST(IpRules, HostAndPeerRules) {
  const Case cases[] = {
      {"127.0.0.1", true, true},
      {"127.1", true, true},
      {"127.255.255.254", true, true},
      {"10.1.2.3", true, true},
      {"172.16.0.1", true, true},
      {"172.31.0.1", true, true},
      {"172.32.0.1", false, false},
      {"172.15.255.255", false, false},
      {"192.168.0.1", true, true},
      {"192.169.0.1", false, false},
      {"169.254.1.1", true, true},
      {"0.0.0.0", true, true},
      {"0.1.2.3", false, true},
      {"100.64.0.1", false, true},
      {"100.127.255.255", false, true},
      {"100.128.0.1", false, false},
      {"192.0.0.8", false, true},
      {"198.18.0.1", false, true},
      {"224.0.0.1", false, true},
      {"255.255.255.255", false, true},
      {"8.8.8.8", false, false},
      {"93.184.216.34", false, false},
      {"[::]", true, true},
      {"[::1]", true, true},
      {"[fe80::1]", true, true},
      {"[febf::1]", true, true},
      {"[fec0::1]", false, true},
      {"[fc00::1]", true, true},
      {"[fd00::1]", true, true},
      {"[::ffff:127.0.0.1]", true, true},
      {"[::ffff:10.0.0.1]", true, true},
      {"[::ffff:8.8.8.8]", false, false},
      {"[::ffff:100.64.0.1]", false, true},
      {"[::127.0.0.1]", false, true},
      {"[::8.8.8.8]", false, false},
      {"[64:ff9b::7f00:1]", false, true},
      {"[64:ff9b::808:808]", false, false},
      {"[2002:7f00:1::]", false, true},
      {"[2002:808:808::]", false, false},
      {"[ff02::1]", false, true},
      {"[2001:db8::1]", false, false},
      {"[2606:4700::1111]", false, false},
  };
  for (const Case& c : cases) {
    const http::IpAddress a = address_of(c.host);
    EXPECT_EQ(http::is_refused_host_address(a), c.host_refused) << c.host;
    EXPECT_EQ(http::is_refused_peer_address(a), c.peer_refused) << c.host;
  }
}

} // namespace
