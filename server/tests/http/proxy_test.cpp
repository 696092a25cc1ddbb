#include "http/proxy.hpp"

#include <map>

#include <gtest/gtest.h>

namespace {

using Env = std::map<std::string, std::string, std::less<>>;

http::Environment from(Env env) {
  return [env = std::move(env)](std::string_view name) -> std::optional<std::string> {
    if (auto it = env.find(name); it != env.end()) {
      return it->second;
    }
    return std::nullopt;
  };
}

TEST(ParseProxy, ValidAndInvalidTexts) {
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
      {"HTTP://Proxy.Example:3128", "http://proxy.example:3128"},
      {"proxy.example:3128", "http://proxy.example:3128"},
      {"proxy.example", "http://proxy.example:80"},
      {"http://proxy.example", "http://proxy.example:80"},
      {"http://proxy.example:80", "http://proxy.example:80"},
      {"https://proxy.example", "https://proxy.example:443"},
      {"socks5://127.0.0.1", "socks5://127.0.0.1:1080"},
      {"socks5h://proxy:9050", "socks5h://proxy:9050"},
      {"socks4a://proxy:1", "socks4a://proxy:1"},
      {"http://user:pa%20ss@proxy:8080", "http://user:pa%20ss@proxy:8080"},
      {"http://user@proxy:8080", "http://user@proxy:8080"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"", std::nullopt},
      {"ftp://proxy:21", std::nullopt},
      {"file:///tmp/x", std::nullopt},
      {"http://", std::nullopt},
      {"http://proxy:99999", std::nullopt},
      {"http://exa mple:80", std::nullopt},
      {"proxy:port", std::nullopt},
      {"socks5://", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(http::parse_proxy(c.text), c.expected) << c.text;
  }
}

TEST(NoProxy, EntryForms) {
  struct Case {
    const char* list;
    const char* host;
    std::uint16_t port;
    bool excluded;
  };
  const Case cases[] = {
      {"*", "schemas.test", 80, true},
      {"a.test, *", "schemas.test", 80, true},
      {"*.test", "schemas.test", 80, false}, // "*" is only special on its own
      {"", "schemas.test", 80, false},
      {"schemas.test", "schemas.test", 80, true},
      {"SCHEMAS.Test", "schemas.test", 80, true},
      {"schemas.test.", "schemas.test", 80, true},
      {"schemas.test", "schemas.test.", 80, true},
      {"other.test", "schemas.test", 80, false},
      {"test", "schemas.test", 80, true}, // a domain matches its sub-domains
      {".test", "schemas.test", 80, true},
      {".schemas.test", "schemas.test", 80, true}, // and the leading dot changes nothing
      {"mas.test", "schemas.test", 80, false},     // on a label boundary only
      {"a.schemas.test", "schemas.test", 80, false},
      {"schemas.test:80", "schemas.test", 80, true},
      {"schemas.test:8080", "schemas.test", 80, false},
      {"schemas.test:8080", "schemas.test", 8080, true},
      {"schemas.test:", "schemas.test", 80, false},
      {"schemas.test:x", "schemas.test", 80, false},
      {"x.test,schemas.test", "schemas.test", 80, true},
      {"x.test schemas.test", "schemas.test", 80, true},
      {" x.test ,\tschemas.test ", "schemas.test", 80, true},
      {",,", "schemas.test", 80, false},
      {"127.0.0.1", "127.0.0.1", 80, true},
      {"127.0.0.1:8080", "127.0.0.1", 80, false},
      {"0.0.1", "127.0.0.1", 80, false}, // addresses match whole, never as a suffix
      {"::1", "[::1]", 443, true},
      {"[::1]", "[::1]", 443, true},
      {"[::1]:443", "[::1]", 443, true},
      {"[::1]:80", "[::1]", 443, false},
      {"[::1", "[::1]", 443, false},
      {"[::1]x", "[::1]", 443, false},
      {"fe80::1", "[::1]", 443, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(http::no_proxy_matches(c.list, c.host, c.port), c.excluded)
        << '"' << c.list << "\" for " << c.host << ':' << c.port;
  }
}

TEST(SelectProxy, ExplicitEnvironmentOrderAndExclusions) {
  struct Case {
    const char* name;
    const char* url;
    std::optional<std::string> explicit_proxy;
    Env env;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"nothing", "http://s.test/a", std::nullopt, {}, std::nullopt},
      {"explicit", "http://s.test/a", "p.test:1", {}, "http://p.test:1"},
      {"explicit wins over the environment",
       "http://s.test/a",
       "p.test:1",
       {{"ALL_PROXY", "e.test:2"}},
       "http://p.test:1"},
      {"NO_PROXY does not apply to the explicit proxy",
       "http://s.test/a",
       "p.test:1",
       {{"NO_PROXY", "*"}},
       "http://p.test:1"},
      {"an invalid explicit proxy falls back to the environment",
       "http://s.test/a",
       "ftp://p.test",
       {{"http_proxy", "e.test:2"}},
       "http://e.test:2"},
      {"an empty explicit proxy falls back too",
       "http://s.test/a",
       "",
       {{"http_proxy", "e.test:2"}},
       "http://e.test:2"},
      {"ALL_PROXY",
       "http://s.test/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"}},
       "http://a.test:1"},
      {"all_proxy",
       "https://s.test/a",
       std::nullopt,
       {{"all_proxy", "a.test:2"}},
       "http://a.test:2"},
      {"HTTPS_PROXY for https",
       "https://s.test/a",
       std::nullopt,
       {{"HTTPS_PROXY", "b.test:1"}},
       "http://b.test:1"},
      {"https_proxy for https",
       "https://s.test/a",
       std::nullopt,
       {{"https_proxy", "b.test:2"}},
       "http://b.test:2"},
      {"HTTP_PROXY for http (upper case read too)",
       "http://s.test/a",
       std::nullopt,
       {{"HTTP_PROXY", "c.test:1"}},
       "http://c.test:1"},
      {"http_proxy for http",
       "http://s.test/a",
       std::nullopt,
       {{"http_proxy", "c.test:2"}},
       "http://c.test:2"},
      {"HTTPS_PROXY is not for http",
       "http://s.test/a",
       std::nullopt,
       {{"HTTPS_PROXY", "b.test:1"}, {"https_proxy", "b.test:2"}},
       std::nullopt},
      {"HTTP_PROXY is not for https",
       "https://s.test/a",
       std::nullopt,
       {{"HTTP_PROXY", "c.test:1"}, {"http_proxy", "c.test:2"}},
       std::nullopt},
      {"order: ALL_PROXY before all_proxy before the scheme's own",
       "https://s.test/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"},
        {"all_proxy", "a.test:2"},
        {"HTTPS_PROXY", "b.test:1"},
        {"https_proxy", "b.test:2"}},
       "http://a.test:1"},
      {"order: all_proxy before the scheme's own",
       "https://s.test/a",
       std::nullopt,
       {{"all_proxy", "a.test:2"}, {"HTTPS_PROXY", "b.test:1"}, {"https_proxy", "b.test:2"}},
       "http://a.test:2"},
      {"order: upper case before lower case",
       "http://s.test/a",
       std::nullopt,
       {{"HTTP_PROXY", "c.test:1"}, {"http_proxy", "c.test:2"}},
       "http://c.test:1"},
      {"the first valid one, skipping empty and invalid values",
       "http://s.test/a",
       std::nullopt,
       {{"ALL_PROXY", ""}, {"all_proxy", "ftp://x"}, {"HTTP_PROXY", "c.test:1"}},
       "http://c.test:1"},
      {"NO_PROXY exact host",
       "http://s.test/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"}, {"NO_PROXY", "s.test"}},
       std::nullopt},
      {"no_proxy lower case",
       "http://s.test/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"}, {"no_proxy", "s.test"}},
       std::nullopt},
      {"NO_PROXY wins over no_proxy",
       "http://s.test/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"}, {"NO_PROXY", "other.test"}, {"no_proxy", "s.test"}},
       "http://a.test:1"},
      {"an empty NO_PROXY leaves no_proxy in force",
       "http://s.test/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"}, {"NO_PROXY", ""}, {"no_proxy", "s.test"}},
       std::nullopt},
      {"NO_PROXY with the default port of https",
       "https://s.test/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"}, {"NO_PROXY", "s.test:443"}},
       std::nullopt},
      {"NO_PROXY with another port",
       "https://s.test:8443/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"}, {"NO_PROXY", "s.test:443"}},
       "http://a.test:1"},
      {"NO_PROXY suffix",
       "http://x.s.test/a",
       std::nullopt,
       {{"ALL_PROXY", "a.test:1"}, {"NO_PROXY", ".s.test"}},
       std::nullopt},
      {"NO_PROXY star",
       "http://s.test/a",
       std::nullopt,
       {{"HTTP_PROXY", "a.test:1"}, {"NO_PROXY", "*"}},
       std::nullopt},
      {"NO_PROXY case",
       "http://s.test/a",
       std::nullopt,
       {{"HTTP_PROXY", "a.test:1"}, {"NO_PROXY", "S.TEST"}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(http::select_proxy(c.url, c.explicit_proxy, from(c.env)), c.expected) << c.name;
  }
}

TEST(SelectProxy, NoEnvironmentFunctionMeansNoVariables) {
  EXPECT_EQ(http::select_proxy("http://s.test/", std::nullopt, nullptr), std::nullopt);
  EXPECT_EQ(http::select_proxy("http://s.test/", "p.test:1", nullptr), "http://p.test:1");
}

} // namespace
