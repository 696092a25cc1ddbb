// The schema service with fake downloads: gets of one URL share one download, a failure is
// answered from memory for the pause and logged once, new settings forget failures, and a
// download that throws leaves the service as whole as one that fails. The fake fetchers run on
// the pool, as the real ones do; one can be held at a gate to keep its download in flight.
#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "rethrow.hpp"
#include "server/schema_service.hpp"

namespace {

using server::SchemaService;
using Outcome = SchemaService::SchemaOutcome;
using Fetch = std::function<schema::FetchResult(schema::ParseContext&)>;

constexpr const char* kUrl = "http://s.test/a.json";

schema::CachedSchema entry() {
  return schema::CachedSchema{std::make_shared<const ::json::Value>(),
                              std::make_shared<const schema::JsonSchema>()};
}

schema::SchemaError not_found() {
  return schema::SchemaError{schema::SchemaError::Kind::FetchFailed, "HTTP status 404"};
}

// Holds the fake downloads while it is closed.
class Gate {
public:
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
};

class SchemaServiceTest : public ::testing::Test {
protected:
  ~SchemaServiceTest() override { gate.open(); }

  // Starts `get(url)` as its own task; the answer lands in the returned slot.
  std::shared_ptr<std::optional<Outcome>> start_get(std::string url) {
    auto slot = std::make_shared<std::optional<Outcome>>();
    asio::co_spawn(
        io,
        [](SchemaService& s, std::string u,
           std::shared_ptr<std::optional<Outcome>> out) -> asio::awaitable<void> {
          auto getting = s.get(std::move(u), std::nullopt);
          auto got = co_await std::move(getting);
          out->emplace(std::move(got));
        }(service, std::move(url), slot),
        server_test::rethrow);
    return slot;
  }
  // One get to its answer.
  Outcome get(std::string url = kUrl) {
    auto slot = start_get(std::move(url));
    run_until([&] { return slot->has_value(); });
    EXPECT_TRUE(slot->has_value());
    return slot->has_value() ? **slot : Outcome(yaml_parser::unexpected(std::string("no answer")));
  }
  SchemaService::CatalogOutcome get_catalog() {
    std::optional<SchemaService::CatalogOutcome> out;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          auto getting = service.get_catalog(std::nullopt);
          auto got = co_await std::move(getting);
          out.emplace(std::move(got));
        },
        server_test::rethrow);
    run_until([&] { return out.has_value(); });
    return out ? *out : SchemaService::CatalogOutcome(yaml_parser::unexpected(std::string()));
  }
  // Runs the io_context until `done` or 10 s have passed.
  template <class Done> void run_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    io.restart();
    while (!done() && std::chrono::steady_clock::now() < deadline)
      io.run_for(std::chrono::milliseconds(2));
  }

  // What the fakes do and saw; set before the first get.
  Gate gate;
  std::atomic<int> fetches{0};
  std::atomic<int> catalog_fetches{0};
  Fetch fetch = [](schema::ParseContext&) -> schema::FetchResult { return entry(); };
  std::function<schema::CatalogResult()> fetch_catalog = [] {
    return schema::CatalogResult(schema::SchemaStoreCatalog{});
  };
  SchemaService::Clock::time_point now{};
  std::vector<std::string> logged;

  asio::io_context io;
  asio::thread_pool pool{2};
  SchemaService service{
      lsp::Runtime{io, pool},
      SchemaService::Outside{
          .fetch_schema =
              [this](std::string_view, const std::optional<std::string>&,
                     schema::ParseContext* context) {
                ++fetches;
                gate.pass();
                return fetch(*context);
              },
          .fetch_catalog =
              [this](const std::optional<std::string>&) {
                ++catalog_fetches;
                gate.pass();
                return fetch_catalog();
              },
          .now = [this] { return now; },
          .log_warning = [this](std::string message) { logged.push_back(std::move(message)); }}};
};

TEST_F(SchemaServiceTest, GetsOfOneUrlShareOneDownloadAndThenTheCache) {
  gate.close();
  auto first = start_get(kUrl);
  auto second = start_get(kUrl);
  auto other = start_get("http://s.test/b.json");
  run_until([&] { return fetches == 2; });
  ASSERT_EQ(fetches, 2); // one per URL
  EXPECT_TRUE(service.downloading(kUrl));
  EXPECT_FALSE(service.cached(kUrl));
  // A third get joins the download in flight.
  auto third = start_get(kUrl);
  io.restart();
  io.poll();
  EXPECT_FALSE(first->has_value());

  gate.open();
  run_until([&] { return first->has_value() && second->has_value() && third->has_value(); });
  ASSERT_TRUE(first->has_value() && **first);
  EXPECT_EQ(***first, service.cached(kUrl));
  EXPECT_EQ(***second, ***first);
  EXPECT_EQ(***third, ***first);
  EXPECT_FALSE(service.downloading(kUrl));

  run_until([&] { return other->has_value(); });
  EXPECT_NE(***other, ***first);
  // From the cache, at once.
  EXPECT_EQ(*get(), service.cached(kUrl));
  EXPECT_EQ(fetches, 2);
}

TEST_F(SchemaServiceTest, AFailureIsAnsweredFromMemoryForThePauseAndLoggedOnce) {
  fetch = [](schema::ParseContext&) -> schema::FetchResult { return not_found(); };
  EXPECT_EQ(get(), yaml_parser::unexpected(std::string("Fetch failed: HTTP status 404")));
  EXPECT_EQ(service.recent_failure(kUrl), "Fetch failed: HTTP status 404");

  now += std::chrono::seconds(29);
  EXPECT_FALSE(get());
  EXPECT_EQ(fetches, 1);
  // The runs that meet the failure report it; the log hears of it once.
  service.report_failure(kUrl, "HTTP://s.test/a.json", "Fetch failed: HTTP status 404");
  service.report_failure(kUrl, "HTTP://s.test/a.json", "Fetch failed: HTTP status 404");
  EXPECT_EQ(logged, std::vector<std::string>{
                        "Schema HTTP://s.test/a.json could not be loaded: Fetch failed: HTTP "
                        "status 404"});

  // After the pause the download is tried again; its new failure is logged anew.
  now += std::chrono::seconds(1);
  EXPECT_FALSE(service.recent_failure(kUrl));
  EXPECT_FALSE(get());
  EXPECT_EQ(fetches, 2);
  service.report_failure(kUrl, kUrl, "Fetch failed: HTTP status 404");
  EXPECT_EQ(logged.size(), 2u);

  // A URL the policy refused has no download; its failure is reported under the URL as
  // written, once per pause too.
  service.report_failure("./x.json", "./x.json", "URL not permitted: relative");
  service.report_failure("./x.json", "./x.json", "URL not permitted: relative");
  EXPECT_EQ(logged.size(), 3u);
  EXPECT_EQ(SchemaService::failure_pause, std::chrono::seconds(30));
}

TEST_F(SchemaServiceTest, NewSettingsForgetFailuresButNotTheCache) {
  fetch = [](schema::ParseContext&) -> schema::FetchResult { return not_found(); };
  EXPECT_FALSE(get());
  fetch_catalog = [] { return schema::CatalogResult(not_found()); };
  EXPECT_FALSE(get_catalog());
  EXPECT_TRUE(service.catalog_failed_recently());

  service.forget_failures();
  EXPECT_FALSE(service.recent_failure(kUrl));
  EXPECT_FALSE(service.catalog_failed_recently());
  fetch = [](schema::ParseContext&) -> schema::FetchResult { return entry(); };
  fetch_catalog = [] { return schema::CatalogResult(schema::SchemaStoreCatalog{}); };
  ASSERT_TRUE(get());
  ASSERT_TRUE(get_catalog());
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(catalog_fetches, 2);

  service.forget_failures();
  EXPECT_TRUE(service.cached(kUrl));
  EXPECT_TRUE(service.catalog());
  EXPECT_TRUE(get());
  EXPECT_TRUE(get_catalog());
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(catalog_fetches, 2);
}

// Whatever a download throws, its waiters get an error, no download stays in flight, the
// failure is remembered like any other, and what the fetch cached before the throw is kept.
TEST_F(SchemaServiceTest, ADownloadThatThrowsLeavesTheServiceWhole) {
  struct Row {
    const char* name;
    std::function<void()> raise;
    std::string reason;
  };
  const Row rows[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, "out of memory"},
      {"runtime_error", [] { throw std::runtime_error("boom"); }, "boom"},
      {"int", [] { throw 7; }, "unknown error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string url = std::string("http://s.test/") + row.name + ".json";
    const std::string referenced = url + ".ref";
    fetch = [&](schema::ParseContext& context) -> schema::FetchResult {
      const auto found = entry();
      context.cache.insert(referenced, found.raw, found.schema);
      row.raise();
      return found;
    };
    gate.close();
    auto first = start_get(url);
    auto second = start_get(url);
    run_until([&] { return service.downloading(url); });
    gate.open();
    run_until([&] { return first->has_value() && second->has_value(); });
    ASSERT_TRUE(first->has_value() && second->has_value());
    EXPECT_EQ(**first, yaml_parser::unexpected(row.reason));
    EXPECT_EQ(**second, yaml_parser::unexpected(row.reason));
    EXPECT_FALSE(service.downloading(url));
    EXPECT_EQ(service.recent_failure(url), row.reason);
    EXPECT_TRUE(service.cached(referenced));

    service.forget_failures();
    fetch = [](schema::ParseContext&) -> schema::FetchResult { return entry(); };
    EXPECT_TRUE(get(url));
    EXPECT_TRUE(service.cached(url));
  }

  // The catalog: the same, and its failure is logged once, when the download ends.
  fetch_catalog = []() -> schema::CatalogResult { throw std::runtime_error("boom"); };
  EXPECT_EQ(get_catalog(), yaml_parser::unexpected(std::string("boom")));
  EXPECT_EQ(get_catalog(), yaml_parser::unexpected(std::string("boom")));
  EXPECT_EQ(catalog_fetches, 1);
  EXPECT_EQ(logged, std::vector<std::string>{"SchemaStore catalog fetch failed: boom"});
  EXPECT_FALSE(service.catalog());
}

// A job that stops waiting (cancelled) gets an error at once; the download goes on for the
// others and fills the cache.
TEST_F(SchemaServiceTest, ACancelledWaiterLeavesTheDownloadToTheOthers) {
  gate.close();
  asio::cancellation_signal cancel;
  std::optional<Outcome> cancelled;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto getting = service.get(kUrl, std::nullopt);
        auto got = co_await std::move(getting);
        cancelled.emplace(std::move(got));
      },
      asio::bind_cancellation_slot(cancel.slot(), server_test::rethrow));
  auto other = start_get(kUrl);
  run_until([&] { return fetches == 1; });
  cancel.emit(asio::cancellation_type::terminal);
  run_until([&] { return cancelled.has_value(); });
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(*cancelled);
  EXPECT_TRUE(service.downloading(kUrl));

  gate.open();
  run_until([&] { return other->has_value(); });
  ASSERT_TRUE(other->has_value() && **other);
  EXPECT_EQ(***other, service.cached(kUrl));
  EXPECT_EQ(fetches, 1);
}

TEST_F(SchemaServiceTest, AnAssociationIsKeptPerDocumentUntilDropped) {
  EXPECT_FALSE(service.association("file:///a.yaml"));
  service.associate("file:///a.yaml", kUrl);
  service.associate("file:///b.yaml", kUrl);
  service.associate("file:///a.yaml", "http://s.test/b.json");
  EXPECT_EQ(service.association("file:///a.yaml"), "http://s.test/b.json");
  service.dissociate("file:///a.yaml");
  EXPECT_FALSE(service.association("file:///a.yaml"));
  EXPECT_EQ(service.association("file:///b.yaml"), kUrl);
}

} // namespace
