// A download is a detached task on the protocol thread: it lends a copy of the cache to a job on
// the blocking pool, merges back what the job brought, then ends its flight, which wakes every
// waiter at once. Whatever fails on the way becomes the flight's error, so no waiter is left
// hanging and no flight stays behind. (Awaitables are made before they are awaited: g++ 12
// mishandles temporaries inside a co_await operand.)
#include "server/schema_service.hpp"

#include <exception>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

namespace server {

template <class Outcome> struct SchemaService::Flight {
  explicit Flight(asio::io_context& io) : woken(io, asio::steady_timer::time_point::max()) {}
  /// Never expires: cancelled once `outcome` is set, which wakes every waiter.
  asio::steady_timer woken;
  std::optional<Outcome> outcome;
};

namespace {

// What a flight ends with; an awaiting job cancelled meanwhile gets an error instead.
template <class Outcome, class Flight>
asio::awaitable<Outcome> outcome_of(std::shared_ptr<Flight> flight) {
  if (!flight->outcome) {
    asio::error_code ignored;
    auto token = asio::redirect_error(asio::use_awaitable, ignored);
    co_await flight->woken.async_wait(token);
    if (!flight->outcome)
      co_return yaml_parser::unexpected(std::string("the wait was cancelled"));
  }
  co_return *flight->outcome;
}

// Ends `flight` with `outcome`: set first, so every waiter it wakes finds it.
template <class Outcome, class Flight> void end_flight(Flight& flight, Outcome outcome) noexcept {
  flight.outcome = std::move(outcome);
  flight.woken.cancel();
}

SchemaService::CatalogOutcome fetch_catalog_job(const SchemaService::CatalogFetcher& fetch,
                                                const std::optional<std::string>& proxy) noexcept {
  try {
    auto result = fetch(proxy);
    if (result)
      return std::make_shared<const schema::SchemaStoreCatalog>(std::move(*result));
    return yaml_parser::unexpected(result.error().fmt());
  } catch (...) {
    return yaml_parser::unexpected(failure_text(std::current_exception()));
  }
}

} // namespace

SchemaService::SchemaService(lsp::Runtime runtime, Outside outside)
    : runtime_(runtime), outside_(std::move(outside)) {}

SchemaService::~SchemaService() = default;

asio::awaitable<SchemaService::SchemaOutcome> SchemaService::get(std::string url,
                                                                 std::optional<std::string> proxy) {
  if (auto hit = cached(url))
    co_return hit;
  if (auto failure = recent_failure(url))
    co_return yaml_parser::unexpected(std::move(*failure));
  std::shared_ptr<SchemaFlight>& slot = flights_[url];
  if (!slot) {
    slot = std::make_shared<SchemaFlight>(runtime_.io());
    spawn(download_schema(url, std::move(proxy), slot));
  }
  auto waiting = outcome_of<SchemaOutcome>(slot);
  auto outcome = co_await std::move(waiting);
  co_return outcome;
}

asio::awaitable<SchemaService::CatalogOutcome>
SchemaService::get_catalog(std::optional<std::string> proxy) {
  if (catalog_)
    co_return catalog_;
  if (catalog_failed_recently())
    co_return yaml_parser::unexpected(catalog_failure_->reason);
  if (!catalog_flight_) {
    catalog_flight_ = std::make_shared<CatalogFlight>(runtime_.io());
    spawn(download_catalog(std::move(proxy), catalog_flight_));
  }
  auto waiting = outcome_of<CatalogOutcome>(catalog_flight_);
  auto outcome = co_await std::move(waiting);
  co_return outcome;
}

asio::awaitable<void> SchemaService::download_schema(std::string url,
                                                     std::optional<std::string> proxy,
                                                     std::shared_ptr<SchemaFlight> flight) {
  SchemaOutcome outcome = yaml_parser::unexpected(std::string("unknown error"));
  try {
    // The job works on a copy of the cache (its entries are shared pointers): the cache stays
    // whole for every other run and query meanwhile.
    auto job = runtime_.run_blocking(
        [url, proxy = std::move(proxy), lent = cache_, fetch = outside_.fetch_schema]() mutable {
          return run_download_job(url, proxy, std::move(lent), fetch);
        });
    DownloadOutcome done = co_await std::move(job);
    // What the references pulled in is kept whatever the outcome.
    merge_new_entries(cache_, std::move(done.lent));
    if (done.loaded) {
      cache_.insert(url, done.loaded->raw, done.loaded->schema);
      outcome = done.loaded->schema;
    } else {
      outcome = yaml_parser::unexpected(std::move(done.failure));
    }
  } catch (...) {
    // Out of memory while copying or merging: the cache holds whole entries only, and the
    // failure is remembered and answered like any other.
    outcome = yaml_parser::unexpected(failure_text(std::current_exception()));
  }
  if (auto it = flights_.find(url); it != flights_.end() && it->second == flight)
    flights_.erase(it);
  if (!outcome)
    remember_failure(url, outcome.error());
  end_flight(*flight, std::move(outcome));
}

asio::awaitable<void> SchemaService::download_catalog(std::optional<std::string> proxy,
                                                      std::shared_ptr<CatalogFlight> flight) {
  CatalogOutcome outcome = yaml_parser::unexpected(std::string("unknown error"));
  try {
    auto job = runtime_.run_blocking([proxy = std::move(proxy), fetch = outside_.fetch_catalog] {
      return fetch_catalog_job(fetch, proxy);
    });
    CatalogOutcome fetched = co_await std::move(job);
    outcome = std::move(fetched);
  } catch (...) {
    outcome = yaml_parser::unexpected(failure_text(std::current_exception()));
  }
  if (catalog_flight_ == flight)
    catalog_flight_.reset();
  if (outcome) {
    catalog_ = *outcome;
    catalog_failure_.reset();
  } else {
    try {
      catalog_failure_ = Failure{outside_.now(), outcome.error(), true};
      // Sent before the waiters wake: notifications leave in the order they are sent.
      outside_.log_warning("SchemaStore catalog fetch failed: " + outcome.error());
    } catch (...) {
      // Out of memory for the message: the failure still ends the flight.
    }
  }
  end_flight(*flight, std::move(outcome));
}

void SchemaService::spawn(asio::awaitable<void> download) {
  // The download tasks catch what they meet, so nothing should arrive here; should it, it is
  // said in the log rather than thrown out of the io_context.
  asio::co_spawn(runtime_.io(), std::move(download),
                 [log = outside_.log_warning](std::exception_ptr error) {
                   if (error)
                     log("A schema download failed: " + failure_text(error));
                 });
}

void SchemaService::remember_failure(const std::string& key, std::string reason) {
  const auto now = outside_.now();
  try {
    // A session that meets many failing URLs keeps only the recent ones.
    if (failures_.size() > 64)
      std::erase_if(failures_,
                    [&](const auto& entry) { return now - entry.second.at >= failure_pause; });
    failures_.insert_or_assign(key, Failure{now, std::move(reason), false});
  } catch (const std::bad_alloc&) {
    // Not remembered: the next get tries the download again, which is all this costs.
  }
}

schema::SchemaPtr SchemaService::cached(std::string_view url) const {
  const auto* entry = cache_.find(url);
  return entry ? entry->schema : nullptr;
}

std::optional<std::string> SchemaService::recent_failure(std::string_view url) const {
  auto it = failures_.find(std::string(url));
  if (it == failures_.end() || outside_.now() - it->second.at >= failure_pause)
    return std::nullopt;
  return it->second.reason;
}

bool SchemaService::catalog_failed_recently() const {
  return catalog_failure_ && outside_.now() - catalog_failure_->at < failure_pause;
}

bool SchemaService::downloading(std::string_view url) const {
  return flights_.contains(std::string(url));
}

void SchemaService::report_failure(const std::string& key, std::string_view shown_url,
                                   const std::string& reason) {
  const auto now = outside_.now();
  auto it = failures_.find(key);
  if (it == failures_.end() || now - it->second.at >= failure_pause) {
    remember_failure(key, reason);
    it = failures_.find(key);
    if (it == failures_.end())
      return;
  }
  if (it->second.logged)
    return;
  it->second.logged = true;
  outside_.log_warning("Schema " + std::string(shown_url) + " could not be loaded: " + reason);
}

void SchemaService::forget_failures() {
  failures_.clear();
  catalog_failure_.reset();
}

void SchemaService::associate(const std::string& uri, std::string url) {
  associations_.insert_or_assign(uri, std::move(url));
}

void SchemaService::dissociate(const std::string& uri) { associations_.erase(uri); }

std::optional<std::string> SchemaService::association(const std::string& uri) const {
  auto it = associations_.find(uri);
  if (it == associations_.end())
    return std::nullopt;
  return it->second;
}

} // namespace server
