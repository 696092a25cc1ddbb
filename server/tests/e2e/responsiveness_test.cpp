// Under load and with a dead schema host, over the real process: a burst of edits ends on every
// document's newest text, a download that never answers holds back neither the syntax and lint
// diagnostics nor other documents, and is asked for once however often its document changes;
// every reason a schema could not be had is said once, where the user looks; refused settings
// are said in the log.
#include <gtest/gtest.h>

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
using e2e::TestClient;
using http_test::CannedAnswer;

json change(const std::string& uri, std::int64_t version, const std::string& text) {
  return {{"textDocument", {{"uri", uri}, {"version", version}}},
          {"contentChanges", json::array({{{"text", text}}})}};
}

// Version `v` of a document: one unused anchor whose name carries the version.
std::string versioned(int v) {
  return "key: &anchor" + std::to_string(v) + " " + std::to_string(v) + "\n";
}

std::string anchor_message(const std::optional<json>& params) {
  if (!params || (*params)["diagnostics"].size() != 1)
    return params ? params->dump() : "<none>";
  return (*params)["diagnostics"][0]["message"];
}

TEST(Responsiveness, ABurstOfEditsEndsOnEveryDocumentsNewestText) {
  Session s;
  constexpr int documents = 8;
  constexpr int versions = 40;
  auto uri = [](int d) { return "file:///w/burst" + std::to_string(d) + ".yaml"; };
  for (int d = 0; d < documents; ++d)
    s.client.notify("textDocument/didOpen", e2e::did_open(uri(d), versioned(0)));
  for (int v = 1; v <= versions; ++v)
    for (int d = 0; d < documents; ++d)
      s.client.notify("textDocument/didChange", change(uri(d), v, versioned(v)));
  s.client.request(7, "shutdown");
  ASSERT_TRUE(s.client.response(7));
  const std::string newest = "Anchor 'anchor" + std::to_string(versions) + "' is never used";
  for (int d = 0; d < documents; ++d) {
    auto last = e2e::diagnostics_where(
        s.client, uri(d), [&](const json& params) { return anchor_message(params) == newest; });
    EXPECT_EQ(anchor_message(last), newest) << uri(d);
  }
}

TEST(Responsiveness, ADeadSchemaHostHoldsBackNothingAndIsAskedOnce) {
  Session s;
  const std::string stall = "http://schemas.test/stall.json";
  s.http.set(stall, CannedAnswer{}.stalled());
  const std::string uri = "file:///w/waiting.yaml";
  const std::string head = "# yaml-language-server: $schema=" + stall + "\n";

  // Syntax and lint at once, for the opened text and for each of seven edits.
  s.client.notify("textDocument/didOpen", e2e::did_open(uri, head + "a: [\n"));
  EXPECT_EQ(e2e::codes_of(s.client.diagnostics(uri)), std::vector<std::string>{"yamlSyntax"});
  for (int v = 1; v <= 7; ++v) {
    s.client.notify("textDocument/didChange", change(uri, v, head + versioned(v)));
    EXPECT_EQ(anchor_message(s.client.diagnostics(uri)),
              "Anchor 'anchor" + std::to_string(v) + "' is never used");
  }
  // Another document meanwhile gets its syntax error, and a request its answer.
  s.client.notify("textDocument/didOpen", e2e::did_open("file:///w/other.yaml", "b: [\n"));
  EXPECT_EQ(e2e::codes_of(s.client.diagnostics("file:///w/other.yaml")),
            std::vector<std::string>{"yamlSyntax"});
  s.client.request(3, "shutdown");
  ASSERT_TRUE(s.client.response(3));

  // The host goes away once the one download has reached it: it fails, and only the newest run
  // says so.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (s.http.count(stall) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  s.http.stop();
  auto last = s.client.diagnostics(uri);
  ASSERT_TRUE(last);
  const auto& list = (*last)["diagnostics"];
  ASSERT_EQ(list.size(), 2u) << last->dump();
  EXPECT_EQ(list[0]["message"], "Anchor 'anchor7' is never used");
  EXPECT_EQ(list[1]["code"], "schemaLoadFailed");
  EXPECT_EQ(s.http.count(stall), 1u);
}

// Each reason on the "$schema=" comment's line, as a Warning with the download error's message.
TEST(Responsiveness, EveryReasonASchemaIsMissingIsSaidOnTheComment) {
  struct Row {
    std::string url;
    std::string reason; // what the message starts with after "Schema could not be loaded: "
  };
  const Row rows[] = {
      {"file:///etc/schema.json", "URL not permitted: scheme 'file' is not permitted"},
      {"schemas/local.json", "URL not permitted: invalid URL"},
      {"http://10.1.2.3/s.json", "URL not permitted: host '10.1.2.3' is not permitted"},
      {"http://schemas.test/missing.json", "Fetch failed: HTTP status 404"},
      {"http://schemas.test/page.json", "Unexpected content type: text/html"},
      {"http://schemas.test/broken.json", "Schema parse failed: "},
  };
  Session s;
  s.http.set("http://schemas.test/page.json",
             CannedAnswer{}.with_content_type("text/html").with_body("<html></html>"));
  s.http.set("http://schemas.test/broken.json", http_test::json_answer("{\"type\": "));
  int n = 0;
  for (const auto& row : rows) {
    const std::string uri = "file:///w/reason" + std::to_string(n++) + ".yaml";
    s.client.notify(
        "textDocument/didOpen",
        e2e::did_open(uri, "a: 1\n# yaml-language-server: $schema=" + row.url + "\nb: 2\n"));
    auto published = e2e::diagnostics_where(s.client, uri, e2e::has_code("schemaLoadFailed"));
    ASSERT_TRUE(published) << row.url;
    ASSERT_EQ((*published)["diagnostics"].size(), 1u) << published->dump();
    const auto& d = (*published)["diagnostics"][0];
    EXPECT_EQ(d["severity"], 2) << row.url;
    EXPECT_EQ(d["range"]["start"], json::parse(R"({"line":1,"character":0})")) << row.url;
    EXPECT_EQ(d["range"]["end"]["line"], 1) << row.url;
    const std::string message = d["message"];
    EXPECT_EQ(message.rfind("Schema could not be loaded: " + row.reason, 0), 0u) << message;
  }
  for (const auto& m : s.client.pending())
    EXPECT_NE(m.value("method", ""), "window/logMessage") << m.dump();
}

// The loopback server never answers: the download's own time-out (15 s) is the reason.
TEST(Responsiveness, ADownloadThatTimesOutIsSaidOnTheComment) {
  Session s;
  s.http.set("http://schemas.test/stall.json", CannedAnswer{}.stalled());
  const std::string uri = "file:///w/slow.yaml";
  s.client.notify("textDocument/didOpen",
                  e2e::did_open(uri, "# yaml-language-server: $schema=http://schemas.test/"
                                     "stall.json\na: 1\n"));
  EXPECT_EQ(e2e::codes_of(s.client.diagnostics(uri)), std::vector<std::string>{});
  auto published = s.client.wait_for(
      [&](const json& m) {
        return m.value("method", "") == "textDocument/publishDiagnostics" &&
               m["params"]["uri"] == uri;
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(published);
  const std::string message = (*published)["params"]["diagnostics"][0]["message"];
  EXPECT_EQ(message.rfind("Schema could not be loaded: Fetch failed: ", 0), 0u) << message;
  EXPECT_NE(message.find("timed out"), std::string::npos) << message;
}

// A schema from the settings that cannot be had: one download per URL and failure, however
// many documents and runs meet it, and each document says so on its first line (no log message:
// the user named the schema, as with a "$schema=" comment).
TEST(Responsiveness, AFailedSchemaFromTheSettingsIsAskedOncePerFailureAndSaidOnEachDocument) {
  Session s(json{{"schemas", {{"http://schemas.test/gone.json", "/w/*.yaml"}}}});
  for (int i = 0; i < 3; ++i) {
    const std::string uri = "file:///w/s" + std::to_string(i) + ".yaml";
    s.client.notify("textDocument/didOpen", e2e::did_open(uri, "a: 1\n"));
    s.client.notify("textDocument/didChange", change(uri, 2, "a: 2\n"));
  }
  for (int i = 0; i < 3; ++i) {
    const std::string uri = "file:///w/s" + std::to_string(i) + ".yaml";
    auto published = e2e::diagnostics_where(s.client, uri, e2e::has_code("schemaLoadFailed"));
    ASSERT_TRUE(published) << uri;
    ASSERT_EQ((*published)["diagnostics"].size(), 1u) << uri;
    EXPECT_EQ((*published)["diagnostics"][0]["message"],
              "Schema could not be loaded: Fetch failed: HTTP status 404");
  }
  // A later run, after the failure: said again at once, not asked again.
  s.client.notify("textDocument/didChange", change("file:///w/s0.yaml", 3, "a: 3\n"));
  auto published =
      e2e::diagnostics_where(s.client, "file:///w/s0.yaml", e2e::has_code("schemaLoadFailed"));
  ASSERT_TRUE(published);
  s.client.request(10, "shutdown");
  ASSERT_TRUE(s.client.response(10));
  for (const auto& m : s.client.pending())
    EXPECT_NE(m.value("method", ""), "window/logMessage") << m.dump();
  EXPECT_EQ(s.http.count("http://schemas.test/gone.json"), 1u);
}

TEST(Responsiveness, RefusedSettingsAreSaidInTheLogNamingTheKey) {
  TestClient client(KAVEX_YAML_BINARY);
  client.handshake(json{{"validate", "yes"}});
  auto log =
      client.wait_for([](const json& m) { return m.value("method", "") == "window/logMessage"; });
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)["params"]["type"], 2);
  EXPECT_EQ((*log)["params"]["message"],
            "Settings not applied, the defaults stay: invalid type for \"validate\": expected a "
            "boolean or null");

  client.notify("workspace/didChangeConfiguration",
                json{{"settings", {{"schemaStore", false}, {"customTags", {"!a", 1}}}}});
  log = client.wait_for([](const json& m) { return m.value("method", "") == "window/logMessage"; });
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)["params"]["message"],
            "Settings not applied, the previous ones stay: invalid type for \"customTags\": "
            "expected a sequence of strings");
}

} // namespace
