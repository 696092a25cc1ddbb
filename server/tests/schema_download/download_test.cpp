// Downloading one schema under its guards, through the loopback test server used as an HTTP
// proxy for made-up hosts: status, content type, decoded size, JSON, nesting and compilation,
// each failure with its exact message.
#include "schema/download.hpp"

#include "schema/limits.hpp"
#include "schema/testing/describe.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "http_test_server.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using http_test::CannedAnswer;
using http_test::json_answer;

constexpr std::size_t cap = 5'242'880;

// `text` padded with trailing spaces (still the same JSON document) to exactly `size` bytes.
std::string padded(std::string text, std::size_t size) {
  text.resize(size, ' ');
  return text;
}

std::string nested_default(std::size_t arrays) {
  return R"({"default":)" + std::string(arrays, '[') + "1" + std::string(arrays, ']') + "}";
}

class SchemaDownload : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(server.port(), 0) << "the test server could not listen"; }

  http::Agent agent() const {
    http::Agent a = schema::build_agent(server.origin());
    a.environment = nullptr; // the proxy variables of the machine play no part
    return a;
  }

  // "ok: <compiled schema>" or the failure's whole message.
  std::string fetch(std::string_view url, schema::ParseContext* context = nullptr) const {
    return fetch_with(url, agent(), context);
  }
  static std::string fetch_with(std::string_view url, const http::Agent& a,
                                schema::ParseContext* context) {
    schema::FetchResult result = schema::fetch_schema_raw_with(url, a, context);
    if (result) {
      EXPECT_NE(result->raw, nullptr);
      return "ok: " + schema::testing::describe(result->schema);
    }
    return result.error().fmt();
  }

  // Serves `answer` at a fresh URL and fetches it.
  std::string serve_and_fetch(CannedAnswer answer) {
    const std::string url = "http://schemas.test/" + std::to_string(++served_) + ".json";
    server.set(url, std::move(answer));
    return fetch(url);
  }

  http_test::HttpTestServer server;
  int served_ = 0;
};

TEST_F(SchemaDownload, AgentSettings) {
  const http::Agent a = schema::build_agent(std::string("http://proxy.test:3128"));
  EXPECT_EQ(a.proxy, "http://proxy.test:3128");
  EXPECT_EQ(a.total_timeout, 15s);
  EXPECT_EQ(a.connect_timeout, 5s);
  EXPECT_EQ(a.max_body_bytes, cap);
  EXPECT_TRUE(a.refuse_local_peers);
  EXPECT_TRUE(a.environment);
  EXPECT_EQ(schema::build_agent(std::nullopt).proxy, std::nullopt);
  EXPECT_EQ(schema::limits::max_body_bytes, cap);
  EXPECT_EQ(schema::limits::max_json_depth, 50u);
  EXPECT_EQ(schema::limits::max_content_type_chars, 256u);
}

TEST_F(SchemaDownload, ContentTypes) {
  const std::string body = R"({"type":"string"})";
  struct Case {
    std::optional<std::string> content_type;
    std::string expected;
  };
  const std::string long_type = "text/" + std::string(295, 'x');
  ASSERT_EQ(long_type.size(), 300u);
  const std::vector<Case> cases = {
      {"application/json", "ok: {type=string}"},
      {"application/schema+json", "ok: {type=string}"},
      {"application/json; charset=utf-8", "ok: {type=string}"},
      {"application/schema-instance+json", "ok: {type=string}"},
      {"x-application/json-like", "ok: {type=string}"},          // anywhere in the value
      {"application/json;\tcharset=utf-8", "ok: {type=string}"}, // a tab is allowed
      {"Application/JSON", "Unexpected content type: Application/JSON"},
      // raw-file hosts serve every file as plain text; the body must still be JSON
      {"text/plain", "ok: {type=string}"},
      {"text/plain; charset=utf-8", "ok: {type=string}"},
      {"Text/Plain", "Unexpected content type: Text/Plain"},
      {"text/html; charset=utf-8", "Unexpected content type: text/html; charset=utf-8"},
      {std::nullopt, "Unexpected content type: "},
      {"", "Unexpected content type: "},
      {long_type, "Unexpected content type: " + long_type.substr(0, 256)},
      // any byte outside 32..126 (tab aside) makes the whole value count as empty
      {"application/json\xc3\xa9", "Unexpected content type: "},
      {"application/\x7f"
       "json",
       "Unexpected content type: "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serve_and_fetch(json_answer(body).with_content_type(c.content_type)), c.expected)
        << c.content_type.value_or("(missing)");
  }
  // plain text that is not JSON fails as any such body does, and a plain-text document that is
  // JSON but no schema too
  EXPECT_TRUE(serve_and_fetch(json_answer("<html></html>").with_content_type("text/plain"))
                  .starts_with("Schema parse failed: "));
  EXPECT_EQ(serve_and_fetch(json_answer("[1]").with_content_type("text/plain; charset=utf-8")),
            "Schema parse failed: not a JSON Schema");
}

TEST_F(SchemaDownload, SanitizeContentType) {
  EXPECT_EQ(schema::sanitize_content_type("text/plain"), "text/plain");
  EXPECT_EQ(schema::sanitize_content_type("a\tb\x01"
                                          "c\xff~ "),
            "abc~ ");
  EXPECT_EQ(schema::sanitize_content_type(std::string(300, 'x')), std::string(256, 'x'));
  // dropped bytes do not count towards the 256
  const std::string mixed = std::string(100, '\x01') + std::string(300, 'y');
  EXPECT_EQ(schema::sanitize_content_type(mixed), std::string(256, 'y'));
  EXPECT_EQ(schema::sanitize_content_type(""), "");
}

TEST_F(SchemaDownload, BodySizeCountsDecodedBytes) {
  const std::string schema_text = R"({"type":"object"})";
  EXPECT_EQ(serve_and_fetch(json_answer(padded(schema_text, cap))), "ok: {type=object}");
  EXPECT_EQ(serve_and_fetch(json_answer(padded(schema_text, cap + 1))),
            "Schema response exceeded size limit");
  // compressed on the wire, judged after decompression
  EXPECT_EQ(serve_and_fetch(json_answer(padded(schema_text, cap)).gzipped()), "ok: {type=object}");
  EXPECT_EQ(serve_and_fetch(json_answer(padded(schema_text, cap + 1)).gzipped()),
            "Schema response exceeded size limit");
  EXPECT_EQ(serve_and_fetch(json_answer(R"({"title":"zipped"})").gzipped()),
            R"(ok: {title="zipped"})");
  // the head is judged before the body: a huge HTML page or error page is refused for what it is
  EXPECT_EQ(serve_and_fetch(json_answer(std::string(cap + 1, ' ')).with_content_type("text/html")),
            "Unexpected content type: text/html");
  EXPECT_EQ(serve_and_fetch(json_answer(std::string(cap + 1, ' ')).with_status(404)),
            "Fetch failed: HTTP status 404");
}

TEST_F(SchemaDownload, SizeLimitHoldsForAnyAgent) {
  http::Agent generous = agent();
  generous.max_body_bytes = 2 * cap;
  const std::string url = "http://schemas.test/big.json";
  server.set(url, json_answer(padded("{}", cap + 1)));
  EXPECT_EQ(fetch_with(url, generous, nullptr), "Schema response exceeded size limit");
}

TEST_F(SchemaDownload, Nesting) {
  // the innermost value sits 1 + arrays levels below the root
  EXPECT_EQ(serve_and_fetch(json_answer(nested_default(49))),
            "ok: {default=" + std::string(49, '[') + "1" + std::string(49, ']') + "}");
  EXPECT_EQ(serve_and_fetch(json_answer(nested_default(50))),
            "Schema nesting depth exceeded limit");
  // far deeper than the JSON reader itself takes: its own refusal, a parse failure
  const std::string deep = serve_and_fetch(json_answer(nested_default(5000)));
  EXPECT_EQ(deep.rfind("Schema parse failed: ", 0), 0u) << deep;
}

TEST_F(SchemaDownload, CheckJsonDepth) {
  struct Case {
    std::string json;
    std::uint64_t depth;
    bool passes;
  };
  const std::vector<Case> cases = {
      {std::string(50, '[') + "1" + std::string(50, ']'), 0, true},
      {std::string(51, '[') + "1" + std::string(51, ']'), 0, false},
      // the innermost (empty) array is itself a value: 51 brackets put it at 50, 52 at 51
      {std::string(51, '[') + std::string(51, ']'), 0, true},
      {std::string(52, '[') + std::string(52, ']'), 0, false},
      {"1", 50, true},
      {"1", 51, false}, // whatever the value
      {"{}", 51, false},
      {R"({"a":1,"b":[2]})", 48, true},
      {R"({"a":1,"b":[2]})", 49, false},
      {R"([1,2,{"a":{"b":{}}}])", 47, true},
      {R"([1,2,{"a":{"b":{}}}])", 48, false},
  };
  for (const auto& c : cases) {
    auto parsed = json::parse(c.json);
    ASSERT_TRUE(parsed.has_value());
    const auto result = schema::check_json_depth(*parsed, c.depth);
    EXPECT_EQ(!result.has_value(), c.passes) << c.json.substr(0, 40) << " at " << c.depth;
    if (result) {
      EXPECT_EQ(result->kind, schema::SchemaError::Kind::DepthLimitExceeded);
      EXPECT_EQ(result->fmt(), "Schema nesting depth exceeded limit");
    }
  }
}

TEST_F(SchemaDownload, StatusesAndRedirects) {
  EXPECT_EQ(serve_and_fetch(json_answer("{}").with_status(404)), "Fetch failed: HTTP status 404");
  EXPECT_EQ(serve_and_fetch(json_answer("{}").with_status(400)), "Fetch failed: HTTP status 400");
  EXPECT_EQ(serve_and_fetch(json_answer("{}").with_status(599)), "Fetch failed: HTTP status 599");
  EXPECT_EQ(fetch("http://schemas.test/never-set.json"), "Fetch failed: HTTP status 404");
  EXPECT_EQ(serve_and_fetch(json_answer(R"({"title":"created"})").with_status(201)),
            R"(ok: {title="created"})");

  // a redirect is handed back as the answer, never followed
  const std::string target = "http://schemas.test/target.json";
  server.set(target, json_answer(R"({"title":"target"})"));
  EXPECT_EQ(serve_and_fetch(CannedAnswer{}
                                .with_status(301)
                                .with_content_type("text/html")
                                .with_location(target)
                                .with_body("<a>moved</a>")),
            "Unexpected content type: text/html");
  EXPECT_EQ(
      serve_and_fetch(
          CannedAnswer{}.with_status(302).with_content_type(std::nullopt).with_location(target)),
      "Unexpected content type: ");
  // a redirect that carries JSON is read like any other answer
  EXPECT_EQ(serve_and_fetch(
                json_answer(R"({"title":"redirect body"})").with_status(307).with_location(target)),
            R"(ok: {title="redirect body"})");
  EXPECT_EQ(server.count(target), 0u);
}

TEST_F(SchemaDownload, TransportFailures) {
  const std::string stall = "http://schemas.test/stall.json";
  server.set(stall, CannedAnswer{}.stalled());
  http::Agent quick = agent();
  quick.total_timeout = 300ms;
  const auto started = std::chrono::steady_clock::now();
  const std::string timed_out = fetch_with(stall, quick, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_EQ(timed_out.rfind("Fetch failed: ", 0), 0u) << timed_out;
  EXPECT_GT(timed_out.size(), std::string("Fetch failed: ").size());

  const std::string cut = serve_and_fetch(json_answer(R"({"type":"string"})").truncated());
  EXPECT_EQ(cut.rfind("Fetch failed: ", 0), 0u) << cut;

  // https goes through CONNECT, which the test server refuses: a clean offline failure
  const std::string https = fetch("https://schemas.test/a.json");
  EXPECT_EQ(https.rfind("Fetch failed: ", 0), 0u) << https;
  EXPECT_EQ(server.count("https://schemas.test/a.json"), 0u);
}

TEST_F(SchemaDownload, RefusedUrlIsNeverRequested) {
  EXPECT_EQ(fetch("http://localhost/s.json"),
            "URL not permitted: host 'localhost' is not permitted");
  EXPECT_EQ(fetch("ftp://schemas.test/s.json"), "URL not permitted: scheme 'ftp' is not permitted");
  EXPECT_EQ(fetch("http://" + server.origin().substr(7) + "/s.json"),
            "URL not permitted: host '127.0.0.1' is not permitted");
  EXPECT_TRUE(server.requests().empty());
}

// One table of hosts that mean this machine or a private network, as a schema's own URL through
// a proxy and without one, and as a "$ref" URL. A proxy resolves the names it is handed and
// connects to the addresses without the check a direct connection makes, so every host is
// refused by the URL policy before any request, the same in both cases. The loopback server
// would answer each URL (as proxy), so a request that got through would show.
TEST_F(SchemaDownload, LocalHostsAreNeverRequestedWithOrWithoutAProxy) {
  struct Host {
    std::string written; // as in the URL
    std::string quoted;  // as the refusal quotes it (the parser's form)
  };
  const std::vector<Host> hosts = {
      // names
      {"localhost", "localhost"},
      {"LocalHost", "localhost"},
      {"localhost.", "localhost."},
      {"foo.localhost", "foo.localhost"},
      {"foo.localhost.", "foo.localhost."},
      {"localhost.localdomain", "localhost.localdomain"},
      {"localhost.localdomain.", "localhost.localdomain."},
      {"sub.localhost.localdomain", "sub.localhost.localdomain"},
      {"SUB.localhost.localdomain.", "sub.localhost.localdomain."},
      {"ip6-localhost", "ip6-localhost"},
      {"IP6-localhost.", "ip6-localhost."},
      {"ip6-loopback", "ip6-loopback"},
      {"ip6-LOOPBACK.", "ip6-loopback."},
      // addresses
      {"127.0.0.1", "127.0.0.1"},
      {"127.1", "127.0.0.1"},
      {"10.1.2.3", "10.1.2.3"},
      {"172.16.0.1", "172.16.0.1"},
      {"192.168.0.1", "192.168.0.1"},
      {"169.254.1.1", "169.254.1.1"},
      {"0.0.0.0", "0.0.0.0"},
      {"0.0.0.1", "0.0.0.1"},
      {"100.64.0.1", "100.64.0.1"},
      {"224.0.0.1", "224.0.0.1"},
      {"255.255.255.255", "255.255.255.255"},
      {"[::1]", "[::1]"},
      {"[::]", "[::]"},
      {"[fe80::1]", "[fe80::1]"},
      {"[fc00::1]", "[fc00::1]"},
      {"[fd00::1]", "[fd00::1]"},
      {"[fec0::1]", "[fec0::1]"},
      {"[::ffff:127.0.0.1]", "[::ffff:7f00:1]"},
      // IPv6 forms that carry 127.0.0.1
      {"[64:ff9b::7f00:1]", "[64:ff9b::7f00:1]"},
      {"[2002:7f00:1::]", "[2002:7f00:1::]"},
      {"[::127.0.0.1]", "[::7f00:1]"},
  };
  http::Agent direct = schema::build_agent(std::nullopt);
  direct.environment = nullptr;
  direct.connect_timeout = 200ms;
  direct.total_timeout = 500ms;
  const std::string port = std::to_string(server.port());
  int n = 0;
  for (const Host& host : hosts) {
    const std::string refusal = "URL not permitted: host '" + host.quoted + "' is not permitted";
    for (const std::string& tail : {std::string("/s.json"), ":" + port + "/s.json"}) {
      // Served as written and in the parser's form, which a request would carry.
      const std::string url = "http://" + host.written + tail;
      const std::string normalized = "http://" + host.quoted + tail;
      server.set(url, json_answer(R"({"type": "integer"})"));
      server.set(normalized, json_answer(R"({"type": "integer"})"));
      EXPECT_EQ(fetch(url), refusal) << url;
      EXPECT_EQ(fetch_with(url, direct, nullptr), refusal) << url;
      // As a reference (through the proxy, the only way the referring document is reached
      // here): the document that names it loads, the reference is never tried.
      const std::string referring = "http://schemas.test/ref" + std::to_string(++n) + ".json";
      server.set(referring, json_answer(R"({"properties": {"a": {"$ref": ")" + url + R"("}}})"));
      schema::ParseContext context;
      context.proxy = server.origin();
      const std::string got = fetch(referring, &context);
      EXPECT_EQ(got.rfind("ok: ", 0), 0u) << got;
      EXPECT_TRUE(context.fetched_urls.empty()) << url;
      EXPECT_EQ(server.count(url) + server.count(normalized), 0u) << url;
    }
  }
}

TEST_F(SchemaDownload, DocumentsThatAreNoSchema) {
  EXPECT_EQ(serve_and_fetch(json_answer("[]")), "Schema parse failed: not a JSON Schema");
  EXPECT_EQ(serve_and_fetch(json_answer(R"([{"type":"string"}])")),
            "Schema parse failed: not a JSON Schema");
  // false is a schema: it refuses everything
  EXPECT_EQ(serve_and_fetch(json_answer("false")), "ok: {not={}}");
  EXPECT_EQ(serve_and_fetch(json_answer("\"text\"")), "Schema parse failed: not a JSON Schema");
  EXPECT_EQ(serve_and_fetch(json_answer("true")), "ok: {}");
  EXPECT_EQ(serve_and_fetch(json_answer("{}")), "ok: {}");
  for (const char* bad : {"", "{", "{\"a\":1} x", "{'a':1}", "\xff"}) {
    const std::string message = serve_and_fetch(json_answer(bad));
    EXPECT_EQ(message.rfind("Schema parse failed: ", 0), 0u) << bad << " -> " << message;
    EXPECT_NE(message, "Schema parse failed: not a JSON Schema") << bad;
  }
}

TEST_F(SchemaDownload, RawDocumentIsKeptAsParsed) {
  const std::string url = "http://schemas.test/raw.json";
  server.set(url, json_answer(R"({"definitions":{"x":{"type":"integer"}},"z":-0,"n":1.0})"));
  schema::FetchResult result = schema::fetch_schema_raw_with(url, agent(), nullptr);
  ASSERT_TRUE(result.has_value()) << result.error().fmt();
  const json::Value& raw = *result->raw;
  EXPECT_EQ(raw["definitions"]["x"]["type"], "integer");
  EXPECT_TRUE(raw["z"].is_number_float());
  EXPECT_TRUE(raw["n"].is_number_float());
}

TEST_F(SchemaDownload, BaseOnlyWithAContext) {
  const std::string url = "http://schemas.test/dir/s.json";
  server.set(url, json_answer(R"({"properties":{"a":{"$id":"a.json"}}})"));
  schema::ParseContext context;
  context.proxy = server.origin();
  EXPECT_EQ(fetch(url, &context), R"(ok: {properties={a:{id="http://schemas.test/dir/a.json"}}})");
  EXPECT_EQ(fetch(url, nullptr), R"(ok: {properties={a:{id="a.json"}}})");
  EXPECT_TRUE(context.fetched_urls.empty());
}

TEST_F(SchemaDownload, AskedForOnceWithTheGivenUrl) {
  const std::string url = "http://schemas.test/once.json";
  server.set(url, json_answer("{}"));
  EXPECT_EQ(fetch(url), "ok: {}");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].target, url);
}

} // namespace
