// The schema step in-process: which association a run records, what the cache holds afterwards,
// and that a download in progress no longer empties the cache for everybody else. Schemas come
// from the loopback server as `httpProxy`; https targets end in a refused CONNECT there.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <chrono>
#include <new>

#include "backend_fixture.hpp"
#include "http_test_server.hpp"
#include "rethrow.hpp"
#include "schema/association/kubernetes.hpp"
#include "server/backend.hpp"
#include "server/schema_lending.hpp"

namespace {

using nlohmann::json;

constexpr const char* kServiceSchema =
    R"({"type": "object", "required": ["name"], "properties": {"port": {"type": "integer"}}})";
constexpr const char* kServiceUrl = "http://schemas.test/service.json";

std::string modeline(std::string_view value) {
  return "# yaml-language-server: $schema=" + std::string(value) + "\n";
}

class SchemaStepTest : public server_test::BackendFixture {
protected:
  SchemaStepTest() : BackendFixture(server::limits::pool_from_text_bytes, 4) {}

  void SetUp() override {
    ASSERT_NE(http.port(), 0);
    http.set(kServiceUrl, http_test::json_answer(kServiceSchema));
    configure(json{{"schemaStore", false}, {"httpProxy", http.origin()}});
  }
  void TearDown() override {
    // Ends stalled downloads, then lets every run still in flight finish.
    http.stop();
    io.restart();
    io.run();
  }

  // One diagnostics run of `text` as the document `uri`.
  asio::awaitable<void> diagnose(std::string uri, std::string text) {
    return backend.run_diagnostics(backend.make_snapshot(std::move(uri), 1, std::move(text)));
  }
  std::vector<std::string> codes(const std::string& uri) {
    std::vector<std::string> out;
    if (const auto stored = backend.get_diagnostics(uri))
      for (const auto& d : *stored)
        out.push_back(std::string(d.code_text()));
    return out;
  }

  // Stopped at the end of each test, after which every run has ended: destroyed before the
  // backend, the pool and the io_context.
  http_test::HttpTestServer http;
};

TEST_F(SchemaStepTest, TheAssociationIsSetReplacedKeptAndRemovedAsTheTextSays) {
  const std::string uri = "file:///w/a.yaml";
  EXPECT_FALSE(backend.document_schema_url(uri));

  // Recorded in normalized form, with the schema's diagnostics.
  run(diagnose(uri, modeline("HTTP://Schemas.TEST/service.json") + "port: x\n"));
  EXPECT_EQ(backend.document_schema_url(uri), kServiceUrl);
  EXPECT_EQ(codes(uri), (std::vector<std::string>{"schemaRequired", "schemaType"}));

  // A refused URL and a text without any source leave it as it was; the refusal is said on the
  // comment's line.
  run(diagnose(uri, modeline("./other.json") + "port: x\n"));
  EXPECT_EQ(backend.document_schema_url(uri), kServiceUrl);
  EXPECT_EQ(codes(uri), (std::vector<std::string>{"schemaLoadFailed"}));
  run(diagnose(uri, "port: x\n"));
  EXPECT_EQ(backend.document_schema_url(uri), kServiceUrl);

  // A failed download still records the association.
  run(diagnose(uri, modeline("http://schemas.test/missing.json") + "port: x\n"));
  EXPECT_EQ(backend.document_schema_url(uri), "http://schemas.test/missing.json");
  EXPECT_EQ(codes(uri), (std::vector<std::string>{"schemaLoadFailed"}));

  // "none" in any case removes it.
  run(diagnose(uri, modeline("nONe") + "port: x\n"));
  EXPECT_FALSE(backend.document_schema_url(uri));
  EXPECT_EQ(http.count(kServiceUrl), 1u);
}

TEST_F(SchemaStepTest, ATextThatFailsToLoadIsStillAssociatedAndItsSchemaFetched) {
  const std::string uri = "file:///w/broken.yaml";
  run(diagnose(uri, modeline(kServiceUrl) + "a: [\n"));
  EXPECT_EQ(backend.document_schema_url(uri), kServiceUrl);
  EXPECT_EQ(http.count(kServiceUrl), 1u);
  EXPECT_EQ(backend.get_diagnostics(uri)->size(), 1u); // the syntax error only
}

TEST_F(SchemaStepTest, SettingsGlobsComeBeforeKubernetesDetection) {
  const std::string uri = "file:///w/deploy.yaml";
  const std::string text = "apiVersion: apps/v1\nkind: Deployment\n";
  run(diagnose(uri, text));
  // The repository URL for the resource (its download is refused: https through the proxy).
  EXPECT_EQ(backend.document_schema_url(uri),
            schema::association::kubernetes_schema_url("apps/v1", "Deployment", "master"));

  configure(json{{"schemaStore", false},
                 {"httpProxy", http.origin()},
                 {"kubernetesVersion", "1.29.0"},
                 {"schemas", {{kServiceUrl, "/w/*.yaml"}}}});
  run(diagnose(uri, text));
  EXPECT_EQ(backend.document_schema_url(uri), kServiceUrl);
  EXPECT_EQ(codes(uri), (std::vector<std::string>{"schemaRequired"}));
}

// A schema the user associated through the `schemas` setting that cannot be had is said on the
// document's first line, as a "$schema=" comment's is on its own line; a Kubernetes guess that
// fails stays out of the document.
TEST_F(SchemaStepTest, ASettingsSchemaThatFailsIsSaidOnTheFirstLine) {
  configure(json{{"schemaStore", false},
                 {"httpProxy", http.origin()},
                 {"schemas", {{"http://schemas.test/missing.json", "/w/set/*.yaml"}}}});
  const std::string uri = "file:///w/set/a.yaml";
  run(diagnose(uri, "# first line\nport: x\n"));
  EXPECT_EQ(backend.document_schema_url(uri), "http://schemas.test/missing.json");
  const auto stored = backend.get_diagnostics(uri);
  ASSERT_TRUE(stored && stored->size() == 1);
  const lsp_types::Diagnostic& d = stored->front();
  EXPECT_EQ(d.code_text(), "schemaLoadFailed");
  EXPECT_EQ(d.severity, lsp_types::DiagnosticSeverity::Warning);
  EXPECT_EQ(d.message, "Schema could not be loaded: Fetch failed: HTTP status 404");
  EXPECT_EQ(d.range, (lsp_types::Range{{0, 0}, {0, 12}}));

  // The comment still wins over the setting, and its Warning stays on its own line.
  run(diagnose(uri, "a: 1\n" + modeline("http://schemas.test/gone.json")));
  ASSERT_TRUE(backend.get_diagnostics(uri) && backend.get_diagnostics(uri)->size() == 1);
  EXPECT_EQ(backend.get_diagnostics(uri)->front().range, (lsp_types::Range{{1, 0}, {1, 61}}));

  // Outside the glob, a Kubernetes resource: its schema cannot be had (https through the
  // proxy), and nothing is said on the document.
  const std::string pod = "file:///w/other/pod.yaml";
  run(diagnose(pod, "apiVersion: v1\nkind: Pod\n"));
  EXPECT_EQ(codes(pod), std::vector<std::string>{});
}

// Entries of the `schemas` setting are tried in the order of their URLs (the record keeps them
// in a map), whatever order the editor sent them in.
TEST_F(SchemaStepTest, SchemasEntriesAreTriedInUrlOrder) {
  http.set("http://a.test/s.json", http_test::json_answer(kServiceSchema));
  configure(json{{"schemaStore", false},
                 {"httpProxy", http.origin()},
                 {"schemas", {{"http://b.test/s.json", "**"}, {"http://a.test/s.json", "**"}}}});
  run(diagnose("file:///w/x.yaml", "port: x\n"));
  EXPECT_EQ(backend.document_schema_url("file:///w/x.yaml"), "http://a.test/s.json");
}

// The fault this guards against: lending the whole cache to a download job left it empty until
// the job ended, so every other run meanwhile lost its cached schema and downloaded it again.
TEST_F(SchemaStepTest, ACachedSchemaStaysUsableWhileAnotherDownloadStalls) {
  http.set("http://schemas.test/stall.json", http_test::CannedAnswer{}.stalled());
  run(diagnose("file:///w/first.yaml", modeline(kServiceUrl) + "port: x\n"));
  ASSERT_EQ(http.count(kServiceUrl), 1u);

  asio::co_spawn(
      io, diagnose("file:///w/stalled.yaml", modeline("http://schemas.test/stall.json") + "a: 1\n"),
      server_test::rethrow);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  io.restart();
  while (http.count("http://schemas.test/stall.json") == 0 &&
         std::chrono::steady_clock::now() < deadline)
    io.run_for(std::chrono::milliseconds(5));
  ASSERT_EQ(http.count("http://schemas.test/stall.json"), 1u);

  const std::string uri = "file:///w/second.yaml";
  asio::co_spawn(io, diagnose(uri, modeline(kServiceUrl) + "port: x\n"), server_test::rethrow);
  while (!backend.get_diagnostics(uri) && std::chrono::steady_clock::now() < deadline)
    io.run_for(std::chrono::milliseconds(5));
  EXPECT_EQ(codes(uri), (std::vector<std::string>{"schemaRequired", "schemaType"}));
  EXPECT_EQ(http.count(kServiceUrl), 1u); // taken from the cache, not downloaded again
  // Its download still waits, but not its syntax and lint diagnostics (none here).
  const auto stalled = backend.get_diagnostics("file:///w/stalled.yaml");
  ASSERT_TRUE(stalled);
  EXPECT_TRUE(stalled->empty());
}

// A run that must wait for a download is held, outside any job, until the download ends. A newer
// run of its document that waits too takes its place at once, so a burst of edits behind a dead
// host holds one snapshot, not one per edit, and only the newest run goes on when the download
// ends.
TEST_F(SchemaStepTest, ANewerWaitingRunOfADocumentTakesThePlaceOfTheOlder) {
  const std::string stall = "http://schemas.test/stall.json";
  http.set(stall, http_test::CannedAnswer{}.stalled());
  const std::string uri = "file:///w/waits.yaml";
  auto first = backend.make_snapshot(uri, 1, modeline(stall) + "a: 1\n");
  const std::weak_ptr<const document_store::Snapshot> first_held = first;
  asio::co_spawn(io, backend.run_diagnostics(std::move(first)), server_test::rethrow);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  io.restart();
  while (!(http.count(stall) == 1 && backend.get_diagnostics(uri)) &&
         std::chrono::steady_clock::now() < deadline)
    io.run_for(std::chrono::milliseconds(5));
  ASSERT_EQ(http.count(stall), 1u);
  // Its syntax and lint diagnostics (none) are out; the run itself still waits.
  EXPECT_TRUE(backend.get_diagnostics(uri)->empty());
  EXPECT_FALSE(first_held.expired());

  asio::co_spawn(io, diagnose(uri, "a: 1\n" + modeline(stall)), server_test::rethrow);
  while (!first_held.expired() && std::chrono::steady_clock::now() < deadline)
    io.run_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(first_held.expired());

  // The download fails; the newer run says so on its own comment's line.
  http.stop();
  while (backend.get_diagnostics(uri)->empty() && std::chrono::steady_clock::now() < deadline)
    io.run_for(std::chrono::milliseconds(5));
  EXPECT_EQ(http.count(stall), 1u);
  const auto stored = backend.get_diagnostics(uri);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ(stored->front().code_text(), "schemaLoadFailed");
  EXPECT_EQ(stored->front().range.start.line, 1u);
}

// --- the download job and the merge --------------------------------------------------------

schema::CachedSchema entry() {
  return schema::CachedSchema{std::make_shared<const ::json::Value>(),
                              std::make_shared<const schema::JsonSchema>()};
}

TEST(SchemaLending, TheLentMapComesBackOnEveryPath) {
  schema::SchemaCache lent;
  lent.insert("http://s.test/old.json", entry().raw, entry().schema);
  const auto old = lent.entries.at("http://s.test/old.json");

  server::SchemaFetcher throws = [](std::string_view, const std::optional<std::string>&,
                                    schema::ParseContext* context) -> schema::FetchResult {
    context->cache.insert("http://s.test/ref.json", nullptr, nullptr);
    throw std::bad_alloc();
  };
  auto outcome = server::run_download_job("http://s.test/a.json", std::nullopt, lent, throws);
  EXPECT_FALSE(outcome.loaded);
  ASSERT_TRUE(outcome.lent.find("http://s.test/old.json"));
  EXPECT_EQ(outcome.lent.find("http://s.test/old.json")->schema, old.schema);
  EXPECT_TRUE(outcome.lent.find("http://s.test/ref.json")); // whole entries stay

  server::SchemaFetcher fails = [](std::string_view, const std::optional<std::string>&,
                                   schema::ParseContext*) -> schema::FetchResult {
    return schema::SchemaError{schema::SchemaError::Kind::FetchFailed, "HTTP status 404"};
  };
  outcome = server::run_download_job("http://s.test/a.json", std::nullopt, lent, fails);
  EXPECT_FALSE(outcome.loaded);
  EXPECT_EQ(outcome.lent.entries.size(), 1u);

  const auto loaded = entry();
  server::SchemaFetcher works = [&](std::string_view url, const std::optional<std::string>& proxy,
                                    schema::ParseContext* context) -> schema::FetchResult {
    EXPECT_EQ(url, "http://s.test/a.json");
    EXPECT_EQ(proxy, "http://127.0.0.1:3128");
    EXPECT_TRUE(context->fetched_urls.empty());
    EXPECT_EQ(context->proxy, proxy);
    return loaded;
  };
  outcome = server::run_download_job("http://s.test/a.json", "http://127.0.0.1:3128", lent, works);
  ASSERT_TRUE(outcome.loaded);
  EXPECT_EQ(outcome.loaded->schema, loaded.schema);
}

TEST(SchemaLending, MergingAddsOnlyUrlsTheSharedCacheLacks) {
  schema::SchemaCache shared;
  const auto mine = entry();
  shared.insert("http://s.test/a.json", mine.raw, mine.schema);
  schema::SchemaCache returned;
  const auto theirs = entry();
  const auto added = entry();
  returned.insert("http://s.test/a.json", theirs.raw, theirs.schema);
  returned.insert("http://s.test/b.json", added.raw, added.schema);

  server::merge_new_entries(shared, std::move(returned));
  ASSERT_EQ(shared.entries.size(), 2u);
  EXPECT_EQ(shared.find("http://s.test/a.json")->schema, mine.schema); // existing entry wins
  EXPECT_EQ(shared.find("http://s.test/b.json")->schema, added.schema);
}

} // namespace
