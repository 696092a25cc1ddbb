// Parsing and joining as the rest of the server relies on it: schema URL normalization, joins of
// relative references against http and file bases, non-special schemes, and failures with their
// texts. Expected hrefs were produced with Node.js's WHATWG URL implementation.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "url/url.hpp"

namespace {

// "error: <text>" for a failure, else the href.
std::string outcome(std::string_view input, const char* base) {
  auto r = base == nullptr ? url::parse(input) : url::join(base, input);
  return r ? std::string(r->href()) : "error: " + std::string(r.error().message);
}

struct Case {
  std::string_view input;
  const char* base; // nullptr: parse as an absolute URL
  std::string_view expected;
};

void check(const Case& c) {
  EXPECT_EQ(outcome(c.input, c.base), c.expected)
      << "input " << c.input << " base " << (c.base ? c.base : "(none)");
}

constexpr const char* kSchema = "https://example.com/schemas/main.json";
constexpr const char* kDoc = "file:///work/site.yaml";

TEST(UrlTable, Normalization) {
  const Case cases[] = {
      {"HTTPS://EXAMPLE.COM", nullptr, "https://example.com/"},
      {"http://Example.COM:80/a/../b", nullptr, "http://example.com/b"},
      {"https://h:443", nullptr, "https://h/"},
      {"ws://h:81/x", nullptr, "ws://h:81/x"},
      {"http://ex%61mple.com/", nullptr, "http://example.com/"},
      {"http://B\u00FCcher.DE/", nullptr, "http://xn--bcher-kva.de/"},
      {"http://xn--bcher-kva.de/", nullptr, "http://xn--bcher-kva.de/"},
      {"http://a..b./", nullptr, "http://a..b./"},
      {"http://LOCALHOST./", nullptr, "http://localhost./"},
      {"ht\ttp://h/\na", nullptr, "http://h/a"},
      {"  http://h/x  ", nullptr, "http://h/x"},
      {"http://h/a b?c d#e f", nullptr, "http://h/a%20b?c%20d#e%20f"},
      {"https://h/?it's", nullptr, "https://h/?it%27s"},
      {"sc://h/?it's", nullptr, "sc://h/?it's"},
      {"http://h/%7e%zz", nullptr, "http://h/%7e%zz"},
      {"http://u:p@h/", nullptr, "http://u:p@h/"},
      {"http://u:@h/", nullptr, "http://u@h/"},
      {"http://:p@h/", nullptr, "http://:p@h/"},
      {"http://a@b@h/", nullptr, "http://a%40b@h/"},
      {"http://h/\xC3\xA9?\xC3\xA9#\xC3\xA9", nullptr, "http://h/%C3%A9?%C3%A9#%C3%A9"},
  };
  for (const Case& c : cases)
    check(c);
}

TEST(UrlTable, IpAddressForms) {
  const Case cases[] = {
      {"http://127.1/", nullptr, "http://127.0.0.1/"},
      {"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
      {"http://0177.0.0.1/", nullptr, "http://127.0.0.1/"},
      {"http://2130706433/", nullptr, "http://127.0.0.1/"},
      {"http://127.0.0.1./", nullptr, "http://127.0.0.1/"},
      {"http://[::ffff:127.0.0.1]/", nullptr, "http://[::ffff:7f00:1]/"},
      {"http://[::127.0.0.1]/", nullptr, "http://[::7f00:1]/"},
      {"http://[FE80:0:0:0:0:0:0:1]/", nullptr, "http://[fe80::1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/"},
  };
  for (const Case& c : cases)
    check(c);
}

TEST(UrlTable, JoinsAgainstAnHttpBase) {
  const Case cases[] = {
      {"defs.json", kSchema, "https://example.com/schemas/defs.json"},
      {"../x.json", kSchema, "https://example.com/x.json"},
      {"/abs", kSchema, "https://example.com/abs"},
      {"//host/p", kSchema, "https://host/p"},
      {"#frag", "https://example.com/schemas/main.json#old",
       "https://example.com/schemas/main.json#frag"},
      {"?q=1", "https://example.com/schemas/main.json?x#y",
       "https://example.com/schemas/main.json?q=1"},
      {"", "https://example.com/schemas/main.json?x#y", "https://example.com/schemas/main.json?x"},
      {"sub/./y.json", kSchema, "https://example.com/schemas/sub/y.json"},
      {"%2e%2E/z.json", "https://example.com/schemas/a/main.json",
       "https://example.com/schemas/z.json"},
      {"../../../../up.json", "https://example.com/a/main.json", "https://example.com/up.json"},
      {"https:other.json", "https://example.com/a/main.json", "https://example.com/a/other.json"},
      {"\\\\evil.com\\x", "https://example.com/a/main.json", "https://evil.com/x"},
      {"HTTP://Other.org", kSchema, "http://other.org/"},
  };
  for (const Case& c : cases)
    check(c);
}

TEST(UrlTable, JoinsAgainstAFileBase) {
  const Case cases[] = {
      {"values/a.yaml", kDoc, "file:///work/values/a.yaml"},
      {"../x.json", "file:///work/dir/site.yaml", "file:///work/x.json"},
      {"/abs", kDoc, "file:///abs"},
      {"//host/p", kDoc, "file://host/p"},
      {"#frag", kDoc, "file:///work/site.yaml#frag"},
      {".", kDoc, "file:///work/"},
      {"file:///a b/c%20d?x#y", nullptr, "file:///a%20b/c%20d?x#y"},
      {"file://localhost/etc/hosts", nullptr, "file:///etc/hosts"},
      {"file://LOCALHOST/etc/hosts", nullptr, "file:///etc/hosts"},
      {"file://server/share/x", nullptr, "file://server/share/x"},
      {"file:///C:/../x", nullptr, "file:///C:/x"},
      {"file:etc/x", nullptr, "file:///etc/x"},
  };
  for (const Case& c : cases)
    check(c);
}

TEST(UrlTable, NonSpecialSchemes) {
  const Case cases[] = {
      {"urn:example:animal:ferret:nose", nullptr, "urn:example:animal:ferret:nose"},
      {"mailto:Joe@Example.COM", nullptr, "mailto:Joe@Example.COM"},
      {"tag:yaml.org,2002:str", nullptr, "tag:yaml.org,2002:str"},
      {"sc://User@Host:1/p/../q", nullptr, "sc://User@Host:1/q"},
      {"sc:/a//b", nullptr, "sc:/a//b"},
      {"sc:  x  #y", nullptr, "sc:  x  #y"},
      {"#f", "urn:a:b", "urn:a:b#f"},
      {"x", "urn:a:b", "error: relative URL without a base"},
  };
  for (const Case& c : cases)
    check(c);
}

TEST(UrlTable, FailuresCarryAShortText) {
  const Case cases[] = {
      {"http://example.com:99999/", nullptr, "error: invalid port number"},
      {"http://h:8o/", nullptr, "error: invalid port number"},
      {"defs.json", nullptr, "error: relative URL without a base"},
      {"//host/p", nullptr, "error: relative URL without a base"},
      {"", nullptr, "error: relative URL without a base"},
      {"http://", nullptr, "error: missing host"},
      {"http://user@/", nullptr, "error: missing host"},
      {"http://[::1/", nullptr, "error: invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, "error: invalid IPv6 address"},
      {"http://[::1.2.3.256]/", nullptr, "error: invalid IPv6 address"},
      {"http://a b/", nullptr, "error: forbidden host code point"},
      {"http://%00/", nullptr, "error: forbidden host code point"},
      {"file://a%2Fb/", nullptr, "error: forbidden host code point"},
      {"http://256.0.0.1/", nullptr, "error: invalid IPv4 address"},
      {"http://1.2.3.4.5/", nullptr, "error: invalid IPv4 address"},
      {"http://xn--/", nullptr, "error: invalid domain name"},
      {"x", "not a url", "error: invalid base URL"},
  };
  for (const Case& c : cases)
    check(c);
}

// Invalid UTF-8 is read as a browser's decoder reads it: each maximal ill-formed subsequence
// becomes U+FFFD (%EF%BF%BD), which no domain may hold.
TEST(UrlTable, InvalidUtf8BecomesReplacementCharacters) {
  const Case cases[] = {
      {"http://h/\xFF", nullptr, "http://h/%EF%BF%BD"},
      {"http://h/a\xE2\x82"
       "b",
       nullptr, "http://h/a%EF%BF%BDb"},
      {"http://h/\xED\xA0\x80", nullptr, "http://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"http://h/?\xC0\xAF", nullptr, "http://h/?%EF%BF%BD%EF%BF%BD"},
      {"http://h/%FF", nullptr, "http://h/%FF"},
      {"http://h/\xF0\x9F\x98\x80", nullptr, "http://h/%F0%9F%98%80"},
      {"http://h\xC3/", nullptr, "error: invalid domain name"},
      {"http://h%C3/", nullptr, "error: invalid domain name"},
      {"sc://h\xFF/", nullptr, "sc://h%EF%BF%BD/"},
  };
  for (const Case& c : cases)
    check(c);
}

TEST(UrlComponents, ViewsIntoTheHref) {
  auto r = url::parse("HTTPS://us%20er:pa:ss@Example.com:8443/p/a?q=1#f");
  ASSERT_TRUE(r);
  const url::Url& u = *r;
  EXPECT_EQ(u.href(), "https://us%20er:pa%3Ass@example.com:8443/p/a?q=1#f");
  EXPECT_EQ(u.scheme(), "https");
  EXPECT_EQ(u.protocol(), "https:");
  EXPECT_EQ(u.username(), "us%20er");
  EXPECT_EQ(u.password(), "pa%3Ass");
  EXPECT_EQ(u.hostname(), "example.com");
  EXPECT_EQ(u.host(), "example.com:8443");
  EXPECT_EQ(u.port(), "8443");
  EXPECT_EQ(u.port_number(), 8443);
  EXPECT_EQ(u.pathname(), "/p/a");
  EXPECT_EQ(u.search(), "?q=1");
  EXPECT_EQ(u.query(), "q=1");
  EXPECT_EQ(u.hash(), "#f");
  EXPECT_EQ(u.fragment(), "f");
  EXPECT_TRUE(u.is_special());
  EXPECT_FALSE(u.has_opaque_path());
}

TEST(UrlComponents, EmptyAndAbsentQueryAndFragmentDiffer) {
  auto empty = url::parse("http://h/p?#");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->has_query());
  EXPECT_TRUE(empty->has_fragment());
  EXPECT_EQ(empty->search(), "");
  EXPECT_EQ(empty->hash(), "");
  EXPECT_EQ(empty->href(), "http://h/p?#");

  auto absent = url::parse("http://h/p");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_query());
  EXPECT_FALSE(absent->has_fragment());
  EXPECT_EQ(absent->port_number(), std::nullopt);
  EXPECT_EQ(absent->port(), "");
}

TEST(UrlComponents, HostlessPathStartingWithEmptySegmentKeepsItsMeaning) {
  // "web+demo:/.//not-a-host/" must not come back as a URL with a host.
  auto r = url::parse("web+demo:/.//not-a-host/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->href(), "web+demo:/.//not-a-host/");
  EXPECT_EQ(r->pathname(), "//not-a-host/");
  EXPECT_EQ(r->host_kind(), url::HostKind::none);
  auto again = url::parse(r->href());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->href(), r->href());
}

TEST(UrlComponents, OpaquePath) {
  auto r = url::parse("mailto:Joe@Example.COM?subject=hi");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->has_opaque_path());
  EXPECT_FALSE(r->is_special());
  EXPECT_EQ(r->pathname(), "Joe@Example.COM");
  EXPECT_EQ(r->host_kind(), url::HostKind::none);
  EXPECT_EQ(r->query(), "subject=hi");
}

} // namespace
