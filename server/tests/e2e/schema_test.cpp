// The schema step over the real process: which schema a document gets ("$schema=" comment,
// `schemas` globs, Kubernetes resources, the catalog), downloads through the cache, the catalog's
// log message and the job slots that stalled downloads hold. Every download goes to the loopback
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

namespace {

using e2e::json;
using e2e::TestClient;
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

// The client is declared first so it is destroyed last: the loopback server stops first, which
// ends any stalled download, and the process can then end at end of input.
struct Session {
  explicit Session(json options = json::object()) {
    options["httpProxy"] = http.origin();
    client.handshake(std::move(options));
  }
  TestClient client{KAVEX_YAML_BINARY};
  HttpTestServer http;
};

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
  // https through the proxy: a CONNECT to the repository's host, refused by the loopback server.
  EXPECT_EQ(count_connects(s.http, "raw.githubusercontent.com:443"), 1u);
  // A failed download is not remembered: the next run asks again.
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {text}));
  s.client.diagnostics(kUri);
  EXPECT_EQ(count_connects(s.http, "raw.githubusercontent.com:443"), 2u);
}

TEST(Schema, TheModelineDecidesAloneEvenWhenItSwitchesSchemasOffOrIsRefused) {
  // Each text also matches the `schemas` glob and is a Kubernetes resource: neither is tried.
  const char* rows[] = {
      "# yaml-language-server: $schema=none\n",
      "# yaml-language-server: $schema=NoNe\n",
      "# yaml-language-server: $schema=./service.json\n",
      "# yaml-language-server: $schema=http://localhost/service.json\n",
  };
  for (const char* modeline : rows) {
    Session s(json{{"schemas", {{"http://schemas.test/service.json", "**/*.yaml"}}}});
    s.http.set("http://schemas.test/service.json", json_answer(kServiceSchema));
    s.client.notify("textDocument/didOpen",
                    e2e::did_open(kUri, std::string(modeline) + "apiVersion: v1\nkind: Pod\n"));
    EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{}) << modeline;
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

TEST(Schema, AFailedDownloadIsSilentAndTriedAgainNextRun) {
  Session s;
  const std::string text = "# yaml-language-server: $schema=http://schemas.test/missing.json\n"
                           "port: eighty\n";
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {text}));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});
  EXPECT_EQ(s.http.count("http://schemas.test/missing.json"), 2u);
  for (const auto& m : s.client.pending())
    EXPECT_NE(m.value("method", ""), "window/logMessage") << m.dump();
}

TEST(Schema, AnUnreachableCatalogIsReportedBeforeEachPublication) {
  Session s(json{{"schemaStore", true}});
  for (int run = 0; run < 2; ++run) {
    if (run == 0)
      s.client.notify("textDocument/didOpen", e2e::did_open(kUri, "a: 1\n"));
    else
      s.client.notify("textDocument/didChange", e2e::did_change(kUri, {"a: 2\n"}));
    // In arrival order: the warning, then the publication.
    std::optional<json> log;
    std::optional<json> published;
    while (!published) {
      auto m = s.client.next();
      ASSERT_TRUE(m) << "run " << run;
      auto method = m->value("method", "");
      if (method == "window/logMessage")
        log = m;
      else if (method == "textDocument/publishDiagnostics")
        published = m;
    }
    ASSERT_TRUE(log) << "no log message before the publication, run " << run;
    EXPECT_EQ((*log)["params"]["type"], 2);
    const std::string text = (*log)["params"]["message"];
    EXPECT_EQ(text.rfind("SchemaStore catalog fetch failed: Fetch failed: ", 0), 0u) << text;
    EXPECT_EQ((*published)["params"]["diagnostics"], json::array());
  }
  EXPECT_EQ(count_connects(s.http, "www.schemastore.org:443"), 2u);
}

TEST(Schema, WithTheCatalogOffNothingIsAskedForAnOrdinaryDocument) {
  Session s(json{{"schemaStore", false}});
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, "a: 1\n"));
  EXPECT_EQ(messages(s.client.diagnostics(kUri)), std::vector<std::string>{});
  EXPECT_TRUE(s.http.requests().empty());
}

// Four documents whose schema downloads stall hold the four job slots.
void open_four_stalled(Session& s) {
  s.http.set("http://schemas.test/stall.json", http_test::CannedAnswer{}.stalled());
  for (int i = 0; i < 4; ++i)
    s.client.notify("textDocument/didOpen",
                    e2e::did_open("file:///work/stalled" + std::to_string(i) + ".yaml",
                                  "# yaml-language-server: $schema=http://schemas.test/stall.json\n"
                                  "a: 1\n"));
  // Every download has reached the loopback server (the blocking pool may run fewer at once).
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (s.http.count("http://schemas.test/stall.json") < 1 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(Schema, ARequestBehindFourStalledDownloadsIsAnsweredOnceOneEnds) {
  Session s;
  open_four_stalled(s);
  s.client.request(5, "shutdown");
  // Read after it and refused at once (the server is shutting down), with no job slot: its
  // answer marks a point at which the shutdown has been read but, every slot taken, not
  // answered.
  s.client.request(6, "shutdown");
  bool answered_early = false;
  for (;;) {
    auto m = s.client.next();
    ASSERT_TRUE(m) << "no answer to the request read after the shutdown";
    if (m->contains("method"))
      continue;
    if (m->value("id", -1) == 5)
      answered_early = true;
    if (m->value("id", -1) == 6) {
      EXPECT_EQ((*m)["error"]["message"], "Invalid request");
      break;
    }
  }
  EXPECT_FALSE(answered_early) << "answered while every job slot was taken";
  // Stopping the loopback server ends the stalled downloads (they fail, silently); a run
  // publishes before its job ends, so a stalled document's diagnostics come before the answer.
  s.http.stop();
  bool stalled_run_ended = false;
  for (;;) {
    auto m = s.client.next();
    ASSERT_TRUE(m) << "no answer to the shutdown";
    if (m->value("method", "") == "textDocument/publishDiagnostics" &&
        (*m)["params"]["uri"].get<std::string>().rfind("file:///work/stalled", 0) == 0)
      stalled_run_ended = true;
    if (!m->contains("method") && m->value("id", -1) == 5) {
      EXPECT_EQ((*m)["result"], nullptr);
      break;
    }
  }
  EXPECT_TRUE(stalled_run_ended) << "answered before any stalled run ended";
}

TEST(Schema, CancellingARequestBehindStalledDownloadsAnswersAtOnce) {
  Session s;
  open_four_stalled(s);
  s.client.request(5, "shutdown");
  s.client.notify("$/cancelRequest", json{{"id", 5}});
  auto answer = s.client.wait_for(
      [](const json& m) { return !m.contains("method") && m.value("id", -1) == 5; },
      std::chrono::seconds(2));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["error"]["code"], -32800);
  EXPECT_EQ((*answer)["error"]["message"], "Canceled");
  s.http.stop();
}

} // namespace
