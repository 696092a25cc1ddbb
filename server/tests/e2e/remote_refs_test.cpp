// Remote references over the real process: a schema whose local target holds a reference to
// another document (directly and through a document in between), and a schema served as
// text/plain. The loopback server is the `httpProxy` and keeps the request log: each document
// is fetched once per load, and once for the whole session while it stays cached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "publications.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using http_test::json_answer;

// A session whose loopback server serves the documents of every test from the start.
struct RefsSession : e2e::Session {
  RefsSession() : Session(deferred) {
    http.set("http://schemas.test/a.json",
             json_answer(R"({"properties":{"tz":{"$ref":"#/definitions/ntz"}},)"
                         R"("definitions":{"ntz":{"oneOf":[{"$ref":"other.json#/definitions/tz"},)"
                         R"({"type":"null"}]}}})"));
    http.set("http://schemas.test/chain.json",
             json_answer(R"({"properties":{"tz":{"$ref":"mid.json"}}})"));
    http.set("http://schemas.test/mid.json",
             json_answer(R"({"$ref":"other.json#/definitions/tz"})"));
    http.set("http://schemas.test/other.json",
             json_answer(R"({"definitions":{"tz":{"type":"string"}}})"));
    http.set("http://schemas.test/plain.json",
             json_answer(R"({"properties":{"count":{"type":"integer"}}})")
                 .with_content_type("text/plain; charset=utf-8"));
    start();
  }
  // Opens `text` as `uri` and expects the codes `expected` to be published (a run that
  // downloads its schema publishes before and after the download).
  void expect_codes(const std::string& uri, const std::string& text,
                    const std::vector<std::string>& expected) {
    client.notify("textDocument/didOpen", e2e::did_open(uri, text));
    EXPECT_EQ(e2e::codes_until(client, uri, expected), expected) << uri;
  }
};

std::string with_schema(const std::string& url, const std::string& body) {
  return "# yaml-language-server: $schema=" + url + "\n" + body;
}

TEST(RemoteReferences, ALocalTargetResolvesItsRemoteReferenceOnce) {
  RefsSession s;
  const std::string a = "http://schemas.test/a.json";
  s.expect_codes("file:///w/1.yaml", with_schema(a, "tz: null\n"), std::vector<std::string>{});
  s.expect_codes("file:///w/2.yaml", with_schema(a, "tz: Europe/Paris\n"),
                 std::vector<std::string>{});
  s.expect_codes("file:///w/3.yaml", with_schema(a, "tz: 5\n"),
                 std::vector<std::string>{"schemaType"});
  EXPECT_EQ(s.http.count(a), 1u);
  EXPECT_EQ(s.http.count("http://schemas.test/other.json"), 1u);
}

TEST(RemoteReferences, AChainThroughADocumentInBetweenIsFollowed) {
  RefsSession s;
  const std::string chain = "http://schemas.test/chain.json";
  s.expect_codes("file:///w/1.yaml", with_schema(chain, "tz: 5\n"),
                 std::vector<std::string>{"schemaType"});
  s.expect_codes("file:///w/2.yaml", with_schema(chain, "tz: x\n"), std::vector<std::string>{});
  EXPECT_EQ(s.http.count(chain), 1u);
  EXPECT_EQ(s.http.count("http://schemas.test/mid.json"), 1u);
  EXPECT_EQ(s.http.count("http://schemas.test/other.json"), 1u);
}

TEST(RemoteReferences, ASchemaServedAsPlainTextIsUsed) {
  RefsSession s;
  const std::string plain = "http://schemas.test/plain.json";
  s.expect_codes("file:///w/1.yaml", with_schema(plain, "count: x\n"),
                 std::vector<std::string>{"schemaType"});
  EXPECT_EQ(s.http.count(plain), 1u);
}

} // namespace
