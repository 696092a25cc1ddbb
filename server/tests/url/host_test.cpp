// Host kinds and addresses: callers decide "loopback", "private" or "link-local" from these
// values, so every textual form of an address must arrive at the same value.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace {

using url::HostKind;

struct HostCase {
  std::string_view input;
  HostKind kind;
  std::string_view hostname;
  std::uint32_t ipv4;
  std::array<std::uint16_t, 8> ipv6;
};

TEST(UrlHost, KindAndAddressByValue) {
  const HostCase cases[] = {
      {"http://127.1/", HostKind::ipv4, "127.0.0.1", 0x7f000001, {}},
      {"http://0x7f.1/", HostKind::ipv4, "127.0.0.1", 0x7f000001, {}},
      {"http://0177.0.0.1/", HostKind::ipv4, "127.0.0.1", 0x7f000001, {}},
      {"http://2130706433/", HostKind::ipv4, "127.0.0.1", 0x7f000001, {}},
      {"http://127.0.0.1./", HostKind::ipv4, "127.0.0.1", 0x7f000001, {}},
      {"http://0x/", HostKind::ipv4, "0.0.0.0", 0, {}},
      {"http://4294967295/", HostKind::ipv4, "255.255.255.255", 0xffffffff, {}},
      {"http://172.31.0.1/", HostKind::ipv4, "172.31.0.1", 0xac1f0001, {}},
      {"http://[::1]/", HostKind::ipv6, "[::1]", 0, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"http://[::]/", HostKind::ipv6, "[::]", 0, {}},
      {"http://[::ffff:127.0.0.1]/",
       HostKind::ipv6,
       "[::ffff:7f00:1]",
       0,
       {0, 0, 0, 0, 0, 0xffff, 0x7f00, 1}},
      {"http://[::127.0.0.1]/", HostKind::ipv6, "[::7f00:1]", 0, {0, 0, 0, 0, 0, 0, 0x7f00, 1}},
      {"http://[FE80::1]/", HostKind::ipv6, "[fe80::1]", 0, {0xfe80, 0, 0, 0, 0, 0, 0, 1}},
      {"http://[fd00::1]:8080/", HostKind::ipv6, "[fd00::1]", 0, {0xfd00, 0, 0, 0, 0, 0, 0, 1}},
      {"http://LocalHost/", HostKind::domain, "localhost", 0, {}},
      {"http://localhost./", HostKind::domain, "localhost.", 0, {}},
      {"http://1.2.3.4.example/", HostKind::domain, "1.2.3.4.example", 0, {}},
      {"file:///etc/hosts", HostKind::empty, "", 0, {}},
      {"file://localhost/etc/hosts", HostKind::empty, "", 0, {}},
      {"file://127.0.0.1/x", HostKind::ipv4, "127.0.0.1", 0x7f000001, {}},
      {"sc:///p", HostKind::empty, "", 0, {}},
      {"sc://Ex%41mple/", HostKind::opaque, "Ex%41mple", 0, {}},
      {"sc://127.1/", HostKind::opaque, "127.1", 0, {}},
      {"sc://[::1]/", HostKind::ipv6, "[::1]", 0, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"mailto:a@b", HostKind::none, "", 0, {}},
      {"sc:/p", HostKind::none, "", 0, {}},
  };
  for (const HostCase& c : cases) {
    auto r = url::parse(c.input);
    ASSERT_TRUE(r) << c.input << ": " << r.error().message;
    EXPECT_EQ(r->host_kind(), c.kind) << c.input;
    EXPECT_EQ(r->hostname(), c.hostname) << c.input;
    EXPECT_EQ(r->ipv4_address(), c.ipv4) << c.input;
    EXPECT_EQ(r->ipv6_address(), c.ipv6) << c.input;
  }
}

TEST(UrlHost, RelativeReferencesInheritTheBaseHostValue) {
  auto base = url::parse("http://[::ffff:10.0.0.1]:81/a/b");
  ASSERT_TRUE(base);
  auto r = url::parse("../c", &*base);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->href(), "http://[::ffff:a00:1]:81/c");
  EXPECT_EQ(r->host_kind(), HostKind::ipv6);
  EXPECT_EQ(r->ipv6_address()[7], 1);
  EXPECT_EQ(r->ipv6_address()[6], 0x0a00);
  EXPECT_EQ(r->port_number(), 81);
}

// Browsers put no length limit on ASCII labels or domains, so neither do we; a label that must
// become an "xn--" label is limited to 63 bytes, because libidn2 encodes none longer.
TEST(UrlHost, LabelLengths) {
  const std::string long_ascii(100, 'a');
  auto ascii = url::parse("http://" + long_ascii + "." + long_ascii + ".com/");
  ASSERT_TRUE(ascii);
  EXPECT_EQ(ascii->hostname(), long_ascii + "." + long_ascii + ".com");

  std::string long_unicode;
  for (int i = 0; i < 70; ++i) {
    long_unicode += "\xC3\xA4"; // U+00E4
  }
  auto unicode = url::parse("http://" + long_unicode + ".com/");
  ASSERT_FALSE(unicode);
  EXPECT_EQ(unicode.error().message, "invalid domain name");

  auto a_label = url::parse("http://xn--" + std::string(70, 'a') + "/");
  ASSERT_FALSE(a_label);
  EXPECT_EQ(a_label.error().message, "invalid domain name");
}

} // namespace
