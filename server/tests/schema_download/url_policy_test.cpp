// The URL policy: which schema URLs may be fetched, the exact reasons for the rest, and the
// normalized text that keys the cache.
#include "schema/url_policy.hpp"

#include "schema/limits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

// "ok: <normalized>" or the whole message of the failure, so a table row reads as one line.
std::string check(std::string_view url) {
  auto result = schema::validate_and_normalize_url(url);
  if (result) {
    return "ok: " + *result;
  }
  const auto& error = result.error();
  EXPECT_EQ(error.kind, schema::SchemaError::Kind::UrlNotPermitted) << url;
  return error.fmt();
}

struct Case {
  std::string url;
  std::string expected;
};

std::string refused_host(std::string_view host) {
  return "URL not permitted: host '" + std::string(host) + "' is not permitted";
}

TEST(UrlPolicy, RefusedHosts) {
  const std::vector<Case> cases = {
      {"http://localhost/s.json", refused_host("localhost")},
      // the parser lower-cases the host before it is judged and quoted
      {"http://LocalHost:8080/s.json", refused_host("localhost")},
      {"https://LOCALHOST", refused_host("localhost")},
      {"http://127.0.0.1/", refused_host("127.0.0.1")},
      {"http://127.255.255.254/", refused_host("127.255.255.254")},
      // IPv4 shorthands are read as the parser writes them
      {"http://127.1/", refused_host("127.0.0.1")},
      {"http://0x7f.1/", refused_host("127.0.0.1")},
      {"http://2130706433/", refused_host("127.0.0.1")},
      {"http://10.1.2.3/", refused_host("10.1.2.3")},
      {"http://172.16.0.1/", refused_host("172.16.0.1")},
      {"http://172.31.0.1/", refused_host("172.31.0.1")},
      {"http://192.168.0.1/", refused_host("192.168.0.1")},
      {"http://169.254.1.1/", refused_host("169.254.1.1")},
      {"http://0.0.0.0/", refused_host("0.0.0.0")},
      {"http://[::1]/", refused_host("[::1]")},
      {"http://[::]/", refused_host("[::]")},
      {"http://[fe80::1]/", refused_host("[fe80::1]")},
      {"http://[febf::1]/", refused_host("[febf::1]")},
      {"http://[fd00::1]/", refused_host("[fd00::1]")},
      {"http://[fc00::1]/", refused_host("[fc00::1]")},
      {"http://[::ffff:127.0.0.1]/", refused_host("[::ffff:7f00:1]")},
      {"http://[::ffff:192.168.1.1]/", refused_host("[::ffff:c0a8:101]")},
      // addresses a proxy would connect to unchecked: judged by the one address rule, which
      // also reads the IPv4 address inside the IPv6 forms that carry one
      {"http://0.0.0.1/", refused_host("0.0.0.1")},
      {"http://0.1.2.3/", refused_host("0.1.2.3")},
      {"http://100.64.0.1/", refused_host("100.64.0.1")},
      {"http://224.0.0.1/", refused_host("224.0.0.1")},
      {"http://255.255.255.255/", refused_host("255.255.255.255")},
      {"http://[fec0::1]/", refused_host("[fec0::1]")},
      {"http://[64:ff9b::7f00:1]/", refused_host("[64:ff9b::7f00:1]")},
      {"http://[2002:7f00:1::]/", refused_host("[2002:7f00:1::]")},
      {"http://[::127.0.0.1]/", refused_host("[::7f00:1]")},
      // full-width letters map to "localhost" before the host is judged
      {"http://\xef\xbc\xac\xef\xbc\xaf\xef\xbc\xa3\xef\xbc\xa1\xef\xbc\xac"
       "host/",
       refused_host("localhost")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.url), c.expected) << c.url;
  }
}

// A proxy resolves the names it is handed, so these would reach the proxy's own loopback: they
// are refused by name, with or without the final dot and in any case; the message quotes the
// host as the parser writes it.
TEST(UrlPolicy, LoopbackNames) {
  const std::vector<Case> cases = {
      {"http://localhost./s.json", refused_host("localhost.")},
      {"http://LOCALHOST./s.json", refused_host("localhost.")},
      {"http://foo.localhost/s.json", refused_host("foo.localhost")},
      {"http://foo.localhost./s.json", refused_host("foo.localhost.")},
      {"http://a.b.Localhost:8080/s.json", refused_host("a.b.localhost")},
      {"http://localhost.localdomain/s.json", refused_host("localhost.localdomain")},
      {"http://localhost.localdomain./s.json", refused_host("localhost.localdomain.")},
      {"https://LocalHost.LocalDomain/", refused_host("localhost.localdomain")},
      {"http://sub.localhost.localdomain/", refused_host("sub.localhost.localdomain")},
      {"http://Sub.LOCALHOST.localdomain./", refused_host("sub.localhost.localdomain.")},
      // the loopback names of a standard hosts file
      {"http://ip6-localhost/", refused_host("ip6-localhost")},
      {"http://IP6-LocalHost./", refused_host("ip6-localhost.")},
      {"http://ip6-loopback/", refused_host("ip6-loopback")},
      {"http://ip6-LOOPBACK./", refused_host("ip6-loopback.")},
      // percent-escapes are decoded before the host is judged
      {"http://foo.local%68ost/", refused_host("foo.localhost")},
      // other names that merely contain the word pass
      {"http://localhost6/", "ok: http://localhost6/"},
      {"http://foolocalhost/", "ok: http://foolocalhost/"},
      {"http://localhost.example/", "ok: http://localhost.example/"},
      {"http://localhost.localdomain.example/", "ok: http://localhost.localdomain.example/"},
      {"http://x.localdomain/", "ok: http://x.localdomain/"},
      {"http://sublocalhost.localdomain/", "ok: http://sublocalhost.localdomain/"},
      {"http://ip6-localhost.example/", "ok: http://ip6-localhost.example/"},
      {"http://ip6-loopbacks/", "ok: http://ip6-loopbacks/"},
      // every final empty label, and an empty label before the name
      {"http://localhost../", refused_host("localhost..")},
      {"http://.localhost/", refused_host(".localhost")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.url), c.expected) << c.url;
  }
}

TEST(UrlPolicy, PassingHostsAndNormalizedText) {
  const std::vector<Case> cases = {
      {"http://172.32.0.1/", "ok: http://172.32.0.1/"},
      {"http://172.15.255.255/", "ok: http://172.15.255.255/"},
      {"http://1.2.3.4/", "ok: http://1.2.3.4/"},
      {"http://169.255.0.1/", "ok: http://169.255.0.1/"},
      {"http://[::8.8.8.8]/", "ok: http://[::808:808]/"},
      {"http://[64:ff9b::808:808]/", "ok: http://[64:ff9b::808:808]/"},
      {"http://[::ffff:8.8.8.8]/", "ok: http://[::ffff:808:808]/"},
      {"http://[2001:db8::1]/", "ok: http://[2001:db8::1]/"},
      {"http://[fbff::1]/", "ok: http://[fbff::1]/"},
      // names are never resolved: only the loopback names themselves are refused
      {"http://localhost6/", "ok: http://localhost6/"},
      // scheme and host lower-cased, "/" for an empty path, default port dropped
      {"HTTPS://SCHEMAS.EXAMPLE.COM", "ok: https://schemas.example.com/"},
      {"Http://Example.com:80/a/../b.json", "ok: http://example.com/b.json"},
      {"https://example.com:443/s.json", "ok: https://example.com/s.json"},
      {"https://example.com:8443/s.json?v=1#/x", "ok: https://example.com:8443/s.json?v=1#/x"},
      {"http://example.com/a b.json", "ok: http://example.com/a%20b.json"},
      {"  https://example.com/s.json\t", "ok: https://example.com/s.json"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.url), c.expected) << c.url;
  }
}

TEST(UrlPolicy, SchemesAndUnparsableText) {
  const std::vector<Case> cases = {
      {"ftp://example.com/s.json", "URL not permitted: scheme 'ftp' is not permitted"},
      {"FTP://example.com/s.json", "URL not permitted: scheme 'ftp' is not permitted"},
      {"file:///etc/passwd", "URL not permitted: scheme 'file' is not permitted"},
      {"ws://example.com/", "URL not permitted: scheme 'ws' is not permitted"},
      {"urn:example:schema", "URL not permitted: scheme 'urn' is not permitted"},
      {"data:application/json,{}", "URL not permitted: scheme 'data' is not permitted"},
      // the scheme is judged before the host
      {"ftp://127.0.0.1/", "URL not permitted: scheme 'ftp' is not permitted"},
      {"schema.json", "URL not permitted: invalid URL: relative URL without a base"},
      {"", "URL not permitted: invalid URL: relative URL without a base"},
      {"http://", "URL not permitted: invalid URL: missing host"},
      {"http://[::1/", "URL not permitted: invalid URL: invalid IPv6 address"},
      {"http://example.com:99999/", "URL not permitted: invalid URL: invalid port number"},
      {"http://256.0.0.1/", "URL not permitted: invalid URL: invalid IPv4 address"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.url), c.expected) << c.url;
  }
}

TEST(UrlPolicy, LengthLimit) {
  EXPECT_EQ(schema::limits::max_url_bytes, 2048u);
  const std::string prefix = "https://example.com/";
  const std::string at_limit = prefix + std::string(2048 - prefix.size(), 'a');
  ASSERT_EQ(at_limit.size(), 2048u);
  EXPECT_EQ(check(at_limit), "ok: " + at_limit);
  EXPECT_EQ(check(at_limit + "a"), "URL not permitted: URL exceeds maximum length");
  // the length is judged first: a long URL that would fail later still reads as too long
  EXPECT_EQ(check("ftp://127.0.0.1/" + std::string(2040, 'a')),
            "URL not permitted: URL exceeds maximum length");
  // bytes of the text as given, not of the normalized form (which grows here)
  const std::string spaces = prefix + std::string(2048 - prefix.size(), ' ') + "x";
  EXPECT_EQ(check(spaces), "URL not permitted: URL exceeds maximum length");
}

TEST(UrlPolicy, NormalizedTextPassesAgainUnchanged) {
  for (const char* url : {"HTTP://Example.COM", "http://[::8.8.8.8]:8080/a/./b?q#f",
                          "https://xn--nxasmq6b.example/%7e", "http://example.com/\xce\xbb"}) {
    const std::string first = check(url);
    ASSERT_EQ(first.rfind("ok: ", 0), 0u) << url << " -> " << first;
    EXPECT_EQ(check(first.substr(4)), first) << url;
  }
}

} // namespace
