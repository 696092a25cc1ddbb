// The Backend in-process: what the accessors read after each kind of settings change, and what
// the pipeline stores per URI. (Protocol-level behaviour is tested over the real process.)
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include "server/backend.hpp"

namespace {

using nlohmann::json;
using server::Backend;

class BackendTest : public ::testing::Test {
protected:
  // Runs one handler to its end on the test's io_context.
  template <class Job> void run(Job job) {
    asio::co_spawn(io, std::move(job), asio::detached);
    io.restart();
    io.run();
  }
  void configure(json settings) {
    run(backend.did_change_configuration(
        server::DidChangeConfigurationParams{std::move(settings)}));
  }

  asio::io_context io;
  asio::thread_pool pool{1};
  Backend backend{lsp::Client{}, lsp::Runtime{io, pool}};
};

TEST_F(BackendTest, AccessorsGiveEffectiveDefaultsUntilAKeyIsSet) {
  EXPECT_TRUE(backend.get_validate());
  EXPECT_FALSE(backend.get_http_proxy());
  EXPECT_TRUE(backend.get_custom_tags().empty());
  EXPECT_FALSE(backend.get_key_ordering());
  EXPECT_TRUE(backend.get_format_validation());
  EXPECT_EQ(backend.get_kubernetes_version(), "master");
  EXPECT_EQ(backend.get_max_items_computed(), 5000u);
  EXPECT_TRUE(backend.get_schema_store_enabled());

  configure(json{{"validate", false},
                 {"httpProxy", "http://proxy:3128"},
                 {"customTags", {"!ref", "!env scalar"}},
                 {"keyOrdering", true},
                 {"formatValidation", false},
                 {"kubernetesVersion", ""},
                 {"maxItemsComputed", 0},
                 {"schemaStore", false}});
  EXPECT_FALSE(backend.get_validate());
  EXPECT_EQ(backend.get_http_proxy(), "http://proxy:3128");
  EXPECT_EQ(backend.get_custom_tags(), (std::vector<std::string>{"!ref", "!env scalar"}));
  EXPECT_TRUE(backend.get_key_ordering());
  EXPECT_FALSE(backend.get_format_validation());
  EXPECT_EQ(backend.get_kubernetes_version(), ""); // set but empty is used as it is
  EXPECT_EQ(backend.get_max_items_computed(), 0u);
  EXPECT_FALSE(backend.get_schema_store_enabled());

  // A refused record keeps the old one; {} replaces everything with the defaults.
  configure(json{{"validate", true}, {"keyOrdering", nullptr}});
  EXPECT_FALSE(backend.get_validate());
  configure(json::object());
  EXPECT_TRUE(backend.get_validate());
  EXPECT_FALSE(backend.get_key_ordering());
}

TEST_F(BackendTest, InitializeFallsBackToDefaultsForAnUnreadableRecord) {
  configure(json{{"validate", false}});
  auto answer = [&](std::optional<json> options) {
    json result;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          // The awaitable is made first: g++ 12 mishandles temporaries inside a co_await operand.
          auto job = backend.initialize(server::InitializeParams{std::move(options)});
          result = co_await std::move(job);
        },
        asio::detached);
    io.restart();
    io.run();
    return result;
  };
  EXPECT_EQ(answer(json{{"hover", "x"}})["capabilities"], Backend::capabilities());
  EXPECT_TRUE(backend.get_validate());
  answer(json{{"validate", false}});
  EXPECT_FALSE(backend.get_validate());
  answer(std::nullopt);
  EXPECT_TRUE(backend.get_validate());
}

TEST_F(BackendTest, PublishedDiagnosticsAreStoredPerUriAndDroppedAtClose) {
  const std::string uri = "file:///w/a.yaml";
  configure(json{{"schemaStore", false}}); // no catalog download: tests stay on this machine
  run(backend.did_change(server::DidChangeParams{uri, std::string("a: [\n")}));
  auto stored = backend.get_diagnostics(uri);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 1u);
  // The same URL written differently is the same document.
  EXPECT_TRUE(backend.get_diagnostics("FILE:///w/a.yaml"));
  EXPECT_FALSE(backend.get_diagnostics("not a url"));
  EXPECT_FALSE(backend.get_diagnostics("file:///w/other.yaml"));

  run(backend.did_change(server::DidChangeParams{uri, std::string("a: 1\n")}));
  ASSERT_TRUE(backend.get_diagnostics(uri));
  EXPECT_TRUE(backend.get_diagnostics(uri)->empty()); // an empty list, not none

  run(backend.did_close(server::DidCloseParams{uri}));
  EXPECT_FALSE(backend.get_diagnostics(uri));
}

TEST_F(BackendTest, ValidateOffStoresAnEmptyListWithoutParsing) {
  configure(json{{"validate", false}});
  run(backend.parse_and_publish("file:///w/b.yaml", "a: [\n"));
  ASSERT_TRUE(backend.get_diagnostics("file:///w/b.yaml"));
  EXPECT_TRUE(backend.get_diagnostics("file:///w/b.yaml")->empty());
}

} // namespace
