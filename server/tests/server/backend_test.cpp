// The Backend in-process: the effective settings after each kind of settings change, what
// `initialize` announces, and what the pipeline stores per URI. (Protocol-level behaviour is
// tested over the real process.)
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "backend_fixture.hpp"
#include "document_store/snapshot.hpp"
#include "rethrow.hpp"
#include "server/backend.hpp"
#include "server/capabilities.hpp"
#include "server/methods.hpp"

namespace {

using nlohmann::json;
using server::Backend;

// Holds every thread of a pool until opened (or destroyed): work posted meanwhile waits.
class PoolGate {
public:
  PoolGate(asio::thread_pool& pool, std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) {
      asio::post(pool, [state = state_] {
        std::unique_lock lock(state->mutex);
        state->opened.wait(lock, [&] { return state->open; });
      });
    }
  }
  PoolGate(const PoolGate&) = delete;
  PoolGate& operator=(const PoolGate&) = delete;
  ~PoolGate() { open(); }
  void open() {
    {
      std::lock_guard lock(state_->mutex);
      state_->open = true;
    }
    state_->opened.notify_all();
  }

private:
  struct State {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

using BackendTest = server_test::BackendFixture;

// The runs of the pipeline, once with every text worked on inline and once with every text
// worked on the blocking pool: what a run stores, publishes and skips must not depend on where
// its work ran.
class BackendRunTest : public server_test::BackendFixture,
                       public ::testing::WithParamInterface<std::size_t> {
protected:
  BackendRunTest() : BackendFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(WorkPlace, BackendRunTest,
                         ::testing::Values(std::size_t{1} << 30, std::size_t{0}),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return info.param == 0 ? "OnThePool" : "Inline";
                         });

TEST_F(BackendTest, SettingsGiveEffectiveDefaultsUntilAKeyIsSet) {
  auto s = backend.settings();
  EXPECT_TRUE(s.effective_validate());
  EXPECT_FALSE(s.http_proxy);
  EXPECT_TRUE(s.custom_tags.empty());
  EXPECT_FALSE(s.key_ordering);
  EXPECT_TRUE(s.effective_format_validation());
  EXPECT_EQ(s.effective_kubernetes_version(), "master");
  EXPECT_EQ(s.effective_max_items_computed(), 5000u);
  EXPECT_TRUE(s.effective_schema_store());

  configure(json{{"validate", false},
                 {"httpProxy", "http://proxy:3128"},
                 {"customTags", {"!ref", "!env scalar"}},
                 {"keyOrdering", true},
                 {"formatValidation", false},
                 {"kubernetesVersion", ""},
                 {"maxItemsComputed", 0},
                 {"schemaStore", false}});
  s = backend.settings();
  EXPECT_FALSE(s.effective_validate());
  EXPECT_EQ(s.http_proxy, "http://proxy:3128");
  EXPECT_EQ(s.custom_tags, (std::vector<std::string>{"!ref", "!env scalar"}));
  EXPECT_TRUE(s.key_ordering);
  EXPECT_FALSE(s.effective_format_validation());
  EXPECT_EQ(s.effective_kubernetes_version(), ""); // set but empty is used as it is
  EXPECT_EQ(s.effective_max_items_computed(), 0u);
  EXPECT_FALSE(s.effective_schema_store());

  // A refused record keeps the old one; {} replaces everything with the defaults.
  configure(json{{"validate", true}, {"keyOrdering", nullptr}});
  EXPECT_FALSE(backend.settings().effective_validate());
  configure(json::object());
  EXPECT_TRUE(backend.settings().effective_validate());
  EXPECT_FALSE(backend.settings().key_ordering);
}

class InitializeTest : public BackendTest {
protected:
  json initialize(std::optional<json> options, std::vector<std::string> encodings = {}) {
    return answer(backend.initialize(
        server::InitializeParams{std::move(options), std::move(encodings)}, routed));
  }
  const json routed = json{{"textDocumentSync", 1}, {"hoverProvider", true}};
};

TEST_F(InitializeTest, FallsBackToDefaultsForAnUnreadableRecord) {
  configure(json{{"validate", false}});
  EXPECT_EQ(initialize(json{{"hover", "x"}})["capabilities"], routed);
  EXPECT_TRUE(backend.settings().effective_validate());
  initialize(json{{"validate", false}});
  EXPECT_FALSE(backend.settings().effective_validate());
  initialize(std::nullopt);
  EXPECT_TRUE(backend.settings().effective_validate());
}

// UTF-32 only when the client offers it, wherever in its list; UTF-16 (announced by saying
// nothing) otherwise, and the snapshots count columns in the agreed unit from then on.
TEST_F(InitializeTest, AnnouncesUtf32OnlyWhenOfferedAndCountsColumnsAccordingly) {
  struct Row {
    std::vector<std::string> offered;
    bool utf32;
  };
  for (const auto& row : {Row{{}, false}, Row{{"utf-16"}, false}, Row{{"utf-8", "utf-16"}, false},
                          Row{{"utf-32"}, true}, Row{{"utf-8", "utf-16", "utf-32"}, true}}) {
    auto capabilities = initialize(std::nullopt, row.offered)["capabilities"];
    EXPECT_EQ(capabilities.contains("positionEncoding"), row.utf32);
    if (row.utf32) {
      EXPECT_EQ(capabilities["positionEncoding"], "utf-32");
    }
    EXPECT_EQ(backend.column_unit(), row.utf32 ? yaml_parser::ColumnUnit::ScalarValues
                                               : yaml_parser::ColumnUnit::Utf16CodeUnits);
    auto snapshot = backend.make_snapshot("file:///w/e.yaml", 1, "\xf0\x9f\x98\x80: [\n");
    EXPECT_EQ(snapshot->line_index().column_unit(), backend.column_unit());
  }
}

// Every provider announced is routed, and every routed query is announced: an editor asks for
// what it was told and must never get "Method not found" for it.
TEST_F(BackendTest, CapabilitiesFollowTheMethodTable) {
  auto table =
      server::make_method_table(std::make_shared<Backend>(lsp::Client{}, lsp::Runtime{io, pool}));
  const std::pair<const char*, const char*> providers[] = {
      {"textDocument/hover", "hoverProvider"},
      {"textDocument/completion", "completionProvider"},
      {"textDocument/definition", "definitionProvider"},
      {"textDocument/references", "referencesProvider"},
      {"textDocument/documentSymbol", "documentSymbolProvider"},
      {"textDocument/codeAction", "codeActionProvider"},
      {"textDocument/codeLens", "codeLensProvider"},
      {"textDocument/formatting", "documentFormattingProvider"},
      {"textDocument/rangeFormatting", "documentRangeFormattingProvider"},
      {"textDocument/onTypeFormatting", "documentOnTypeFormattingProvider"},
      {"textDocument/rename", "renameProvider"},
      {"textDocument/documentLink", "documentLinkProvider"},
      {"textDocument/documentColor", "colorProvider"},
      {"textDocument/foldingRange", "foldingRangeProvider"},
      {"textDocument/selectionRange", "selectionRangeProvider"},
      {"textDocument/semanticTokens/full", "semanticTokensProvider"},
  };
  const json capabilities = server::capabilities_of(table);
  std::size_t announced = 1; // textDocumentSync
  for (const auto& [method, member] : providers) {
    EXPECT_EQ(capabilities.contains(member), table.find_request(method) != nullptr) << method;
    announced += capabilities.contains(member);
  }
  EXPECT_EQ(capabilities["textDocumentSync"], 1);
  EXPECT_EQ(capabilities.size(), announced) << capabilities.dump();

  // A table that routes a query announces it, with its options.
  lsp::MethodTable more;
  more.on_request("textDocument/onTypeFormatting", lsp::Params::required, nullptr);
  EXPECT_EQ(server::capabilities_of(more),
            json::parse(R"({"documentOnTypeFormattingProvider":{"firstTriggerCharacter":"\n"}})"));
}

TEST_P(BackendRunTest, PublishedDiagnosticsAreStoredPerUriAndDroppedAtClose) {
  const std::string uri = "file:///w/a.yaml";
  configure(json{{"schemaStore", false}}); // no catalog download: tests stay on this machine
  run(backend.did_open(server::DidOpenParams{uri, "a: [\n", 1}));
  auto stored = backend.get_diagnostics(uri);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 1u);
  // The same URL written differently is the same document.
  EXPECT_TRUE(backend.get_diagnostics("FILE:///w/a.yaml"));
  EXPECT_FALSE(backend.get_diagnostics("not a url"));
  EXPECT_FALSE(backend.get_diagnostics("file:///w/other.yaml"));

  run(backend.did_change(server::DidChangeParams{uri, std::string("a: 1\n"), 2}));
  ASSERT_TRUE(backend.get_diagnostics(uri));
  EXPECT_TRUE(backend.get_diagnostics(uri)->empty()); // an empty list, not none

  run(backend.did_close(server::DidCloseParams{uri}));
  EXPECT_FALSE(backend.get_diagnostics(uri));
}

TEST_P(BackendRunTest, ValidateOffStoresAnEmptyListWithoutParsing) {
  configure(json{{"validate", false}});
  run(backend.run_diagnostics(backend.make_snapshot("file:///w/b.yaml", 1, "a: [\n")));
  ASSERT_TRUE(backend.get_diagnostics("file:///w/b.yaml"));
  EXPECT_TRUE(backend.get_diagnostics("file:///w/b.yaml")->empty());
}

// A burst of changes, all read before the first is worked on: only the newest text is parsed and
// linted; the opened text, parsed already, stops before its lint.
TEST_P(BackendRunTest, ARunThatANewerTextSupersedesStopsBeforeParsingOrLinting) {
  const std::string uri = "file:///w/burst.yaml";
  configure(json{{"schemaStore", false}});
  const auto before = backend.work_counts();
  asio::co_spawn(io, backend.did_open(server::DidOpenParams{uri, "a: [\n", 0}),
                 server_test::rethrow);
  for (std::int64_t version = 1; version <= 5; ++version) {
    std::string text =
        "a" + std::to_string(version) + ": &unused" + std::to_string(version) + " 1\n";
    asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, std::move(text), version}),
                   server_test::rethrow);
  }
  io.restart();
  io.run();

  const auto after = backend.work_counts();
  EXPECT_EQ(after.texts_parsed - before.texts_parsed, 2u); // the opened text and version 5
  EXPECT_EQ(after.texts_linted - before.texts_linted, 1u); // version 5 only
  const auto current = current_snapshot(uri);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->version(), 5);
  auto stored = backend.get_diagnostics(uri);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_NE((*stored)[0].message.find("unused5"), std::string::npos) << (*stored)[0].message;
}

// The stored diagnostics belong to the stored text: a query that builds a newer text's snapshot
// before its run finds none (a code action would fix ranges of the older text), and the run
// stores its own.
TEST_P(BackendRunTest, StoredDiagnosticsGoWithTheTextTheyWereFoundIn) {
  const std::string uri = "file:///w/stale.yaml";
  configure(json{{"schemaStore", false}});
  run(backend.did_open(server::DidOpenParams{uri, "a: [\n", 0}));
  ASSERT_TRUE(backend.get_diagnostics(uri));
  EXPECT_EQ(backend.get_diagnostics(uri)->size(), 1u);

  bool stored_at_query = true;
  asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, std::string("a: [1]\n"), 1}),
                 server_test::rethrow);
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto waiting = backend.ready_snapshot(uri);
        auto snapshot = co_await std::move(waiting);
        stored_at_query = backend.get_diagnostics(uri) != nullptr;
      },
      server_test::rethrow);
  io.restart();
  io.run();

  EXPECT_FALSE(stored_at_query);
  ASSERT_TRUE(backend.get_diagnostics(uri));
  EXPECT_EQ(backend.get_diagnostics(uri)->size(), 1u); // the flow style warning of version 1
}

// A query read after a change sees that change's text although its run has not come yet; the
// newer change after the query still makes that run stale.
TEST_P(BackendRunTest, AQueryBetweenChangesSeesTheTextBeforeIt) {
  const std::string uri = "file:///w/query.yaml";
  configure(json{{"schemaStore", false}});
  run(backend.did_open(server::DidOpenParams{uri, "a: 0\n", 0}));
  const auto before = backend.work_counts();

  std::optional<std::int64_t> seen;
  asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, std::string("a: 1\n"), 1}),
                 server_test::rethrow);
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto waiting = backend.ready_snapshot(uri);
        auto snapshot = co_await std::move(waiting);
        if (snapshot)
          seen = snapshot->version();
      },
      server_test::rethrow);
  asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, std::string("a: 2\n"), 2}),
                 server_test::rethrow);
  io.restart();
  io.run();

  EXPECT_EQ(seen, 1);
  const auto after = backend.work_counts();
  EXPECT_EQ(after.texts_parsed - before.texts_parsed, 2u); // version 1 for the query, version 2
  EXPECT_EQ(after.texts_linted - before.texts_linted, 1u);
  EXPECT_EQ(current_snapshot(uri)->version(), 2);
}

// A change whose parse is under way when two queries come: both queries get the change's
// snapshot (the second awaits the parse the first started), the run publishes what it found in
// that same snapshot, and the text is parsed once.
TEST_P(BackendRunTest, ARunAndTheQueriesDuringItsParseShareOneSnapshot) {
  const std::string uri = "file:///w/shared.yaml";
  configure(json{{"schemaStore", false}});
  run(backend.did_open(server::DidOpenParams{uri, "a: 0\n", 0}));
  const auto before = backend.work_counts();

  document_store::SharedSnapshot first;
  document_store::SharedSnapshot second;
  asio::co_spawn(io,
                 backend.did_change(server::DidChangeParams{uri, std::string("k: &only1 1\n"), 1}),
                 server_test::rethrow);
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto waiting = backend.ready_snapshot(uri);
        first = co_await std::move(waiting);
      },
      server_test::rethrow);
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto waiting = backend.ready_snapshot(uri);
        second = co_await std::move(waiting);
      },
      server_test::rethrow);
  io.restart();
  io.run();

  ASSERT_TRUE(first);
  EXPECT_EQ(first->version(), 1);
  EXPECT_EQ(second, first);
  EXPECT_EQ(current_snapshot(uri), first);
  EXPECT_EQ(backend.work_counts().texts_parsed - before.texts_parsed, 1u);
  auto stored = backend.get_diagnostics(uri);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_NE((*stored)[0].message.find("only1"), std::string::npos) << (*stored)[0].message;
}

// A change that comes while an opened text is still being parsed: the document is open with the
// change's text, whichever parse ends first.
TEST_P(BackendRunTest, AChangeDuringTheParseOfAnOpenedTextOpensTheDocument) {
  const std::string uri = "file:///w/early.yaml";
  configure(json{{"schemaStore", false}});
  asio::co_spawn(io, backend.did_open(server::DidOpenParams{uri, "a: [\n", 0}),
                 server_test::rethrow);
  asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, std::string("a: 1\n"), 1}),
                 server_test::rethrow);
  io.restart();
  io.run();

  auto snapshot = current_snapshot(uri);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->version(), 1);
  ASSERT_TRUE(backend.get_diagnostics(uri));
  EXPECT_TRUE(backend.get_diagnostics(uri)->empty());
}

// A run whose document is closed or replaced before it publishes publishes nothing, whenever
// the close or the change comes: the editor's last list for the URI is the newest text's (an
// empty one after a close), never the older run's. The texts are worked on where the server
// works on them: a small one on the protocol thread, one of more than 64 KiB on the pool, where
// the run waits for its lint and for the writing of its publication while other notifications
// come. Each row is tried a few times, as the moment a run looks at the newest run is a race in
// the real server.
TEST_F(BackendTest, ARunClosedOrReplacedBeforeItPublishesPublishesNothing) {
  // Thousands of unused anchors: a list whose publication is long enough to be written on the
  // pool too.
  std::string large;
  for (int i = 0; large.size() < (std::size_t{128} << 10); ++i)
    large += "key" + std::to_string(i) + ": &unused" + std::to_string(i) + " value\n";
  enum class When {
    AtOnce,            ///< right after the open, before its run has done anything
    DuringLint,        ///< while the run's lint works on the pool
    DuringPublication, ///< the list is stored and its message is being written on the pool
  };
  struct Row {
    const char* name;
    std::string opened;
    When when;
    bool closes; ///< closed, else changed to a text without diagnostics
  };
  const Row rows[] = {
      {"a small text closed at once", "a: [\n", When::AtOnce, true},
      {"a large text closed at once", large, When::AtOnce, true},
      {"a large text closed during its lint", large, When::DuringLint, true},
      {"a large text replaced during its lint", large, When::DuringLint, false},
      {"a large text replaced while its list is written", large, When::DuringPublication, false},
  };
  configure(json{{"schemaStore", false}});
  for (const auto& row : rows) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      SCOPED_TRACE(std::string(row.name) + ", attempt " + std::to_string(attempt));
      const std::string uri =
          "file:///w/stale" + std::to_string(&row - rows) + "-" + std::to_string(attempt) + ".yaml";
      const auto linted = backend.work_counts().texts_linted;
      asio::co_spawn(io, backend.did_open(server::DidOpenParams{uri, row.opened, 0}),
                     server_test::rethrow);
      io.restart();
      // Steps the protocol thread until `done` (false when the open's run ended before).
      const auto step_until = [&](const auto& done) {
        while (!done() && io.run_one() != 0) {
        }
        return done();
      };
      std::optional<PoolGate> gate;
      if (row.when != When::AtOnce) {
        ASSERT_TRUE(step_until([&] { return backend.work_counts().texts_linted != linted; }));
      }
      if (row.when == When::DuringPublication) {
        // The pool is held from the lint's end on, so the message is still to be written when
        // the change comes.
        gate.emplace(pool, kPoolThreads);
        ASSERT_TRUE(step_until([&] { return backend.get_diagnostics(uri) != nullptr; }));
        ASSERT_GT(backend.get_diagnostics(uri)->size(), 1000u);
      }
      if (row.closes) {
        asio::co_spawn(io, backend.did_close(server::DidCloseParams{uri}), server_test::rethrow);
      } else {
        asio::co_spawn(io,
                       backend.did_change(server::DidChangeParams{uri, std::string("a: 1\n"), 1}),
                       server_test::rethrow);
      }
      io.poll();
      if (gate)
        gate->open();
      io.run();

      const auto sent = publications(uri);
      ASSERT_EQ(sent.size(), 1u) << json(sent).dump().substr(0, 300);
      EXPECT_EQ(sent[0]["diagnostics"], json::array());
    }
  }
}

// A refused settings record keeps the old one and says why, naming the key.
TEST(SettingsError, NamesTheKeyWhoseValueWasWrong) {
  auto read = server::settings_from_json(json{{"hover", true}, {"customTags", "!a"}});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().key, "customTags");
  read = server::settings_from_json(json(3));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().key, "");
}

} // namespace
