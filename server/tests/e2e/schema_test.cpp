// The schema step over the real process: which schema a document gets ("$schema=" comment,
// `schemas` globs, Kubernetes resources, the catalog), downloads through the cache, the catalog's
// log messages, and downloads that stall, which hold back neither a document's other diagnostics
// nor a job slot. Every download goes to the loopback
// server as `httpProxy`: schema URLs use reserved names, and https targets (the catalog, the
// Kubernetes repository) end in a refused CONNECT there, so nothing leaves the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "publications.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using e2e::Session;
using http_test::HttpTestServer;
using http_test::json_answer;

constexpr const char* kUri = "file:///work/app/service.yaml";

// An object with a required "name" and an integer "port".
constexpr const char* kServiceSchema =
    R"({"type": "object", "required": ["name"], "properties": {"port": {"type": "integer"}}})";

// "code: message" of each diagnostic, in published order.
std::vector<std::string> messages(const std::optional<json>& params) {
  std::vector<std::string> out;
  if (!params)
    return {"<no publishDiagnostics>"};
  for (const auto& d : (*params)["diagnostics"])
    out.push_back(d.value("code", "") + ": " + d.value("message", ""));
  return out;
}

std::size_t count_connects(const HttpTestServer& server, const std::string& target) {
  auto seen = server.requests();
  return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [&](const auto& r) {
    return r.method == "CONNECT" && r.target == target;
  }));
}

const std::vector<std::string> kServiceDiagnostics = {
    "schemaRequired: Object at <root> is missing required property 'name'. Expected: name.",
    "schemaType: Value at port does not match type: expected integer, got string",
};

TEST(Schema, AModelineSchemaIsDownloadedOnceAndValidatesEveryRun) {
  Session s;
  ASSERT_NE(s.http.port(), 0);
  s.http.set("http://schemas.test/service.json", json_answer(kServiceSchema));
  const std::string text = "# yaml-language-server: $schema=http://schemas.test/service.json\n"
                           "port: eighty\n";
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  // Syntax and lint at once (nothing here), the schema's once it is downloaded.
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});
  auto first = s.client.diagnostics(kUri);
  EXPECT_EQ(messages(first), kServiceDiagnostics);
  // Exact ranges and the source of a schema diagnostic.
  ASSERT_TRUE(first && (*first)["diagnostics"].size() == 2);
  EXPECT_EQ((*first)["diagnostics"][1]["range"],
            json::parse(R"({"start":{"line":1,"character":6},"end":{"line":1,"character":12}})"));
  EXPECT_EQ((*first)["diagnostics"][1]["source"], "kavex-yaml");
  EXPECT_EQ((*first)["diagnostics"][1]["severity"], 1);

  // The second run takes the compiled schema from the cache.
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {text + "name: web\n"}));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{kServiceDiagnostics[1]});
  EXPECT_EQ(s.http.count("http://schemas.test/service.json"), 1u);
}

TEST(Schema, SchemaDiagnosticsFollowTheLintOnesAndObeySuppression) {
  Session s;
  s.http.set("http://schemas.test/service.json", json_answer(kServiceSchema));
  const std::string head = "# yaml-language-server: $schema=http://schemas.test/service.json\n"
                           "name: {a: 1}\n";
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, head + "port: eighty\n"));
  auto got = messages(s.client.diagnostics(kUri));
  ASSERT_EQ(got.size(), 1u); // before the download
  EXPECT_EQ(got[0].rfind("flowMap: ", 0), 0u) << got[0];
  got = messages(s.client.diagnostics(kUri));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].rfind("flowMap: ", 0), 0u) << got[0];
  EXPECT_EQ(got[1], kServiceDiagnostics[1]);

  s.client.notify("textDocument/didChange",
                  e2e::did_change(kUri, {head + "# kavex-yaml-disable-next-line schemaType\n"
                                                "port: eighty\n"}));
  got = messages(s.client.diagnostics(kUri));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("flowMap: ", 0), 0u) << got[0];
}

TEST(Schema, SettingsGlobsMatchTheUriPathAsWritten) {
  struct Row {
    const char* uri;
    bool validated;
  };
  const Row rows[] = {
      {"file:///work/app/service.yaml", true},
      {"file:///work/other/deep/service.yaml", true},
      {"file:///work/app/service.yml", false},
      {"file:///elsewhere/service.yaml", false},
      // The path keeps its percent-escapes: the pattern names "%20", not a space.
      {"file:///work/my%20dir/service.yaml", true},
  };
  Session s(json{{"schemas", {{"http://schemas.test/service.json", "/work/**/service.yaml"}}}});
  s.http.set("http://schemas.test/service.json", json_answer(kServiceSchema));
  for (const auto& row : rows) {
    s.client.notify("textDocument/didOpen", e2e::did_open(row.uri, "port: eighty\n"));
    if (&row == &rows[0]) { // the download: a publication before it
      EXPECT_EQ(messages(s.client.diagnostics(row.uri)), std::vector<std::string>{});
    }
    auto got = messages(s.client.diagnostics(row.uri));
    EXPECT_EQ(got, row.validated ? kServiceDiagnostics : std::vector<std::string>{}) << row.uri;
  }
  EXPECT_EQ(s.http.count("http://schemas.test/service.json"), 1u);
}

TEST(Schema, AKubernetesResourceAsksForItsSchemaAndKeepsItsOtherDiagnostics) {
  Session s;
  const std::string text = "apiVersion: apps/v1\nkind: Deployment\nmetadata: {name: web}\n";
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  auto got = messages(s.client.diagnostics(kUri));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("flowMap: ", 0), 0u) << got[0];
  // https through the proxy: a CONNECT to the repository's host, refused by the loopback server,
  // and said once in the log (the association did not come from the document's own comment).
  auto log =
      s.client.wait_for([](const json& m) { return m.value("method", "") == "window/logMessage"; });
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)["params"]["type"], 2);
  const std::string text_of_log = (*log)["params"]["message"];
  EXPECT_EQ(text_of_log.rfind("Schema https://raw.githubusercontent.com/", 0), 0u) << text_of_log;
  EXPECT_NE(text_of_log.find(" could not be loaded: Fetch failed: "), std::string::npos)
      << text_of_log;
  EXPECT_EQ(count_connects(s.http, "raw.githubusercontent.com:443"), 1u);
  // A failed download is remembered for a while: the next run neither asks again nor logs.
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {text}));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), got);
  EXPECT_EQ(count_connects(s.http, "raw.githubusercontent.com:443"), 1u);
  for (const auto& m : s.client.pending())
    EXPECT_NE(m.value("method", ""), "window/logMessage") << m.dump();
}

TEST(Schema, TheModelineDecidesAloneEvenWhenItSwitchesSchemasOffOrIsRefused) {
  // Each text also matches the `schemas` glob and is a Kubernetes resource: neither is tried.
  // A refused URL is said on the comment's line.
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"# yaml-language-server: $schema=none\n", {}},
      {"# yaml-language-server: $schema=NoNe\n", {}},
      {"# yaml-language-server: $schema=./service.json\n",
       {"schemaLoadFailed: Schema could not be loaded: URL not permitted: invalid URL: relative "
        "URL without a base"}},
      {"# yaml-language-server: $schema=http://localhost/service.json\n",
       {"schemaLoadFailed: Schema could not be loaded: URL not permitted: host 'localhost' is "
        "not permitted"}},
  };
  for (const auto& [modeline, expected] : rows) {
    Session s(json{{"schemas", {{"http://schemas.test/service.json", "**/*.yaml"}}}});
    s.http.set("http://schemas.test/service.json", json_answer(kServiceSchema));
    s.client.notify("textDocument/didOpen",
                    e2e::did_open(kUri, std::string(modeline) + "apiVersion: v1\nkind: Pod\n"));
    EXPECT_EQ(messages(s.client.diagnostics(kUri)), expected) << modeline;
    EXPECT_TRUE(s.http.requests().empty()) << modeline;
  }
}

TEST(Schema, RemoteReferencesResolveOnceThroughTheCache) {
  Session s;
  s.http.set("http://schemas.test/service.json",
             json_answer(R"({"properties": {"port": {"$ref": "defs.json#/definitions/port"}}})"));
  s.http.set("http://schemas.test/defs.json",
             json_answer(R"({"definitions": {"port": {"type": "integer"}}, "required": ["x"]})"));
  s.client.notify("textDocument/didOpen",
                  e2e::did_open(kUri,
                                "# yaml-language-server: $schema=http://schemas.test/service.json\n"
                                "port: eighty\n"));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{}); // downloading
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{kServiceDiagnostics[1]});
  // The referenced document went into the cache with the first load: a document using it as its
  // own schema needs no download.
  const std::string other = "file:///work/app/other.yaml";
  s.client.notify("textDocument/didOpen",
                  e2e::did_open(other,
                                "# yaml-language-server: $schema=http://schemas.test/defs.json\n"
                                "z: 1\n"));
  EXPECT_EQ(messages(s.client.diagnostics(other)),
            std::vector<std::string>{
                "schemaRequired: Object at <root> is missing required property 'x'. Expected: x."});
  EXPECT_EQ(s.http.count("http://schemas.test/service.json"), 1u);
  EXPECT_EQ(s.http.count("http://schemas.test/defs.json"), 1u);
}

// The failure is said on the comment's line; the URL is not asked again until the pause ends or
// the settings change.
TEST(Schema, AFailedDownloadIsSaidAndNotAskedAgainForAWhile) {
  Session s;
  const std::string text = "# yaml-language-server: $schema=http://schemas.test/missing.json\n"
                           "port: eighty\n";
  const std::vector<std::string> failed = {
      "schemaLoadFailed: Schema could not be loaded: Fetch failed: HTTP status 404"};
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});
  auto published = s.client.diagnostics(kUri);
  EXPECT_EQ(messages(published), failed);
  ASSERT_TRUE(published && (*published)["diagnostics"].size() == 1);
  EXPECT_EQ((*published)["diagnostics"][0]["severity"], 2);
  EXPECT_EQ((*published)["diagnostics"][0]["range"],
            json::parse(R"({"start":{"line":0,"character":0},"end":{"line":0,"character":64}})"));

  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {text}));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), failed); // at once, from memory
  EXPECT_EQ(s.http.count("http://schemas.test/missing.json"), 1u);

  s.client.notify("workspace/didChangeConfiguration",
                  json{{"settings", {{"httpProxy", s.http.origin()}}}});
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {text}));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), failed);
  EXPECT_EQ(s.http.count("http://schemas.test/missing.json"), 2u);
  for (const auto& m : s.client.pending())
    EXPECT_NE(m.value("method", ""), "window/logMessage") << m.dump();
}

// Reported once per failure, not once per run: the next run within the pause neither asks
// again nor logs.
TEST(Schema, AnUnreachableCatalogIsReportedOnceAndNotAskedAgainForAWhile) {
  Session s(json{{"schemaStore", true}});
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, "a: 1\n"));
  auto log =
      s.client.wait_for([](const json& m) { return m.value("method", "") == "window/logMessage"; });
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)["params"]["type"], 2);
  const std::string text = (*log)["params"]["message"];
  EXPECT_EQ(text.rfind("SchemaStore catalog fetch failed: Fetch failed: ", 0), 0u) << text;
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});

  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {"a: 2\n"}));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});
  EXPECT_EQ(count_connects(s.http, "www.schemastore.org:443"), 1u);
  for (const auto& m : s.client.pending())
    EXPECT_NE(m.value("method", ""), "window/logMessage") << m.dump();
}

TEST(Schema, WithTheCatalogOffNothingIsAskedForAnOrdinaryDocument) {
  Session s(json{{"schemaStore", false}});
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, "a: 1\n"));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});
  EXPECT_TRUE(s.http.requests().empty());
}

// Four documents whose schema downloads stall: each publishes its syntax and lint diagnostics at
// once, and none keeps a job slot, so a request after them is answered while they wait.
TEST(Schema, StalledDownloadsHoldNoJobSlot) {
  Session s;
  s.http.set("http://schemas.test/stall.json", http_test::CannedAnswer{}.stalled());
  for (int i = 0; i < 4; ++i)
    s.client.notify("textDocument/didOpen",
                    e2e::did_open("file:///work/stalled" + std::to_string(i) + ".yaml",
                                  "# yaml-language-server: $schema=http://schemas.test/stall.json\n"
                                  "a: [\n"));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(
        e2e::codes_of(s.client.diagnostics("file:///work/stalled" + std::to_string(i) + ".yaml")),
        std::vector<std::string>{"yamlSyntax"});
  s.client.request(5, "shutdown");
  auto answer = s.client.response(5);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["result"], nullptr);
  // One download for all four, once it has reached the loopback server.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (s.http.count("http://schemas.test/stall.json") == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  s.http.stop();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(
        e2e::codes_of(s.client.diagnostics("file:///work/stalled" + std::to_string(i) + ".yaml")),
        (std::vector<std::string>{"yamlSyntax", "schemaLoadFailed"}));
  EXPECT_EQ(s.http.count("http://schemas.test/stall.json"), 1u);
}

} // namespace
