// Downloading the catalog through the loopback test server used as an HTTP proxy for a made-up
// host: success, every failure with its exact message, and the real https address, which the
// proxy refuses (CONNECT), failing cleanly and offline.
#include "schema/catalog.hpp"

#include "describe.hpp"
#include "schema/download.hpp"

#include <gtest/gtest.h>

#include "http_test_server.hpp"

#include <string>

namespace {

using catalog_testing::describe;
using http_test::CannedAnswer;
using http_test::json_answer;

constexpr std::size_t cap = 5'242'880;
constexpr const char* catalog_url = "http://catalog.test/api/json/catalog.json";

const char* small_catalog = R"({"schemas": [
    {"url": "https://s/a.json", "fileMatch": ["*.json", "**/a.yml"]},
    {"url": "https://s/b.json", "fileMatch": ["b.json"]}]})";

class CatalogFetch : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(server.port(), 0) << "the test server could not listen"; }

  // The catalog as text, or the failure's whole message.
  std::string fetch(std::string_view url = catalog_url) const {
    http::Agent agent = schema::build_agent(server.origin());
    agent.environment = nullptr; // the proxy variables of the machine play no part
    return text_of(schema::fetch_schemastore_catalog_from(url, agent));
  }

  static std::string text_of(const schema::CatalogResult& result) {
    if (result) {
      return "ok:\n" + describe(*result);
    }
    return result.error().fmt();
  }

  http_test::HttpTestServer server;
};

TEST_F(CatalogFetch, FixedAddress) {
  EXPECT_EQ(schema::schemastore_catalog_url, "https://www.schemastore.org/api/json/catalog.json");
}

TEST_F(CatalogFetch, Success) {
  server.set(catalog_url, json_answer(small_catalog));
  EXPECT_EQ(fetch(), "ok:\nhttps://s/a.json: **/a.yml\n");
  EXPECT_EQ(server.count(catalog_url), 1u);
}

TEST_F(CatalogFetch, ContentTypeIsNotLookedAt) {
  server.set(catalog_url, json_answer(small_catalog).with_content_type("text/plain"));
  EXPECT_EQ(fetch(), "ok:\nhttps://s/a.json: **/a.yml\n");
  server.set(catalog_url, json_answer(small_catalog).with_content_type(std::nullopt));
  EXPECT_EQ(fetch(), "ok:\nhttps://s/a.json: **/a.yml\n");
}

TEST_F(CatalogFetch, NoNestingLimitOfItsOwn) {
  // 60 levels: deeper than schema downloads accept, still a catalog.
  const std::string deep = R"({"x": )" + std::string(60, '[') + std::string(60, ']') +
                           R"(, "schemas": [{"url": "u", "fileMatch": ["a.yml"]}]})";
  server.set(catalog_url, json_answer(deep));
  EXPECT_EQ(fetch(), "ok:\nu: a.yml\n");
}

TEST_F(CatalogFetch, GzipBodyDecoded) {
  server.set(catalog_url, json_answer(small_catalog).gzipped());
  EXPECT_EQ(fetch(), "ok:\nhttps://s/a.json: **/a.yml\n");
}

TEST_F(CatalogFetch, Failures) {
  const struct {
    const char* name;
    CannedAnswer answer;
    std::string expected;
  } cases[] = {
      {"404", json_answer(small_catalog).with_status(404), "Fetch failed: HTTP status 404"},
      {"500", json_answer("oops").with_status(500), "Fetch failed: HTTP status 500"},
      {"404 with a body over the cap",
       json_answer(std::string(cap + 1, ' ')).with_status(404).gzipped(),
       "Fetch failed: HTTP status 404"},
      {"not JSON", json_answer("<html>catalog</html>"), ""},
      {"empty body", json_answer(""), ""},
      {"array root", json_answer(R"([{"url": "u", "fileMatch": ["a.yml"]}])"),
       "Schema parse failed: not a SchemaStore catalog"},
      {"schemas is an object", json_answer(R"({"schemas": {}})"),
       "Schema parse failed: not a SchemaStore catalog"},
      {"redirect not followed",
       json_answer("").with_status(301).with_location("http://catalog.test/elsewhere.json"), ""},
      {"body cut short", json_answer(small_catalog).truncated(), "Fetch failed: "},
  };
  server.set("http://catalog.test/elsewhere.json", json_answer(small_catalog));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.set(catalog_url, CannedAnswer(c.answer));
    const std::string message = fetch();
    if (c.expected.empty()) {
      // The JSON reader's own text follows the fixed start.
      EXPECT_EQ(message.rfind("Schema parse failed: ", 0), 0u) << message;
      EXPECT_GT(message.size(), std::string("Schema parse failed: ").size()) << message;
      EXPECT_EQ(message.find("not a SchemaStore catalog"), std::string::npos) << message;
    } else if (c.expected.back() == ' ') {
      EXPECT_EQ(message.rfind(c.expected, 0), 0u) << message;
      EXPECT_GT(message.size(), c.expected.size()) << message;
    } else {
      EXPECT_EQ(message, c.expected);
    }
  }
  EXPECT_EQ(server.count("http://catalog.test/elsewhere.json"), 0u);
}

// The cap counts decoded bytes; padding keeps the document valid JSON.
TEST_F(CatalogFetch, SizeCap) {
  std::string exact = R"({"schemas": [{"url": "u", "fileMatch": ["a.yml"]}]})";
  exact.resize(cap, ' ');
  server.set(catalog_url, json_answer(exact).gzipped());
  EXPECT_EQ(fetch(), "ok:\nu: a.yml\n");

  std::string over = exact + " ";
  server.set(catalog_url, json_answer(over).gzipped());
  EXPECT_EQ(fetch(), "Schema response exceeded size limit");
}

TEST_F(CatalogFetch, UnknownHostThroughTheProxyIs404) {
  EXPECT_EQ(fetch("http://catalog.test/other.json"), "Fetch failed: HTTP status 404");
}

// The real entry: its https address goes through the proxy with CONNECT, which the test server
// refuses, so the download fails at once and without touching the network.
TEST_F(CatalogFetch, HttpsAddressThroughRefusingProxy) {
  const std::string message = text_of(schema::fetch_schemastore_catalog(server.origin()));
  EXPECT_EQ(message.rfind("Fetch failed: ", 0), 0u) << message;
  EXPECT_GT(message.size(), std::string("Fetch failed: ").size()) << message;
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().back().method, "CONNECT");
  EXPECT_EQ(server.requests().back().target, "www.schemastore.org:443");
}

} // namespace
