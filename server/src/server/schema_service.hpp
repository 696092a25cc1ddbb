// The schema part of the server state: the compiled schemas downloaded so far, the SchemaStore
// catalog, the downloads in flight, the failures of the last moments and which schema each
// document was last associated with. A schema or the catalog comes through one awaitable `get`:
// at once from the cache or from a recent failure, else from a download on the blocking pool
// that every concurrent `get` of the same URL shares. Touched only on the protocol thread, so it
// holds no locks; a download works on its own copy of the cache and merges it back here.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <asio/awaitable.hpp>

#include "lsp/runtime.hpp"
#include "schema/cache.hpp"
#include "schema/catalog.hpp"
#include "server/schema_lending.hpp"
#include "yaml_parser/expected.hpp"

namespace server {

/// The downloaded schema catalog; shared and never modified, so handing it out copies a pointer.
using SharedCatalog = std::shared_ptr<const schema::SchemaStoreCatalog>;

class SchemaService {
public:
  /// A compiled schema, or why there is none as the user reads it (the download error's text).
  using SchemaOutcome = yaml_parser::Expected<schema::SchemaPtr, std::string>;
  /// The catalog, or why there is none.
  using CatalogOutcome = yaml_parser::Expected<SharedCatalog, std::string>;
  /// How the catalog is downloaded: `schema::fetch_schemastore_catalog`'s signature.
  using CatalogFetcher =
      std::function<schema::CatalogResult(const std::optional<std::string>& proxy)>;
  using Clock = std::chrono::steady_clock;

  /// What the service reaches outside the process through; tests pass fakes. The fetchers run
  /// on the blocking pool and may throw.
  struct Outside {
    SchemaFetcher fetch_schema = schema::fetch_schema_raw;
    CatalogFetcher fetch_catalog = schema::fetch_schemastore_catalog;
    std::function<Clock::time_point()> now = Clock::now;
    /// Sends one "window/logMessage" of type Warning.
    std::function<void(std::string)> log_warning = [](std::string) {};
  };

  /// A download that failed is answered from memory for this long, not tried again (a settings
  /// change ends the pause early): a dead host costs one request per pause, not one per edit.
  static constexpr std::chrono::seconds failure_pause{30};

  SchemaService(lsp::Runtime runtime, Outside outside);
  ~SchemaService();
  SchemaService(const SchemaService&) = delete;
  SchemaService& operator=(const SchemaService&) = delete;

  /// The compiled schema at `url` (a normalized URL): from the cache, or the failure remembered
  /// for it within the pause, without suspending; else after the download in flight for it ends
  /// (started here, with `proxy`, when none is). The download runs on its own, so it ends and
  /// fills the cache even when nobody waits any more. A failure is remembered from the moment
  /// the download ends; only the first `report_failure` of it is logged. An awaiting job that
  /// is cancelled gets an error at once. Protocol thread only.
  asio::awaitable<SchemaOutcome> get(std::string url, std::optional<std::string> proxy);
  /// The same for the catalog: kept for the life of the process once downloaded. A failed
  /// catalog download is logged once, when it ends.
  asio::awaitable<CatalogOutcome> get_catalog(std::optional<std::string> proxy);

  /// The cached schema at exactly this URL text; null when it is not cached. Never downloads.
  schema::SchemaPtr cached(std::string_view url) const;
  /// The catalog; null until a download of it succeeded. Never downloads.
  const SharedCatalog& catalog() const { return catalog_; }
  /// Why the download of `url` failed, when it did less than the pause ago.
  std::optional<std::string> recent_failure(std::string_view url) const;
  /// Whether the catalog's download failed less than the pause ago.
  bool catalog_failed_recently() const;
  /// Whether a download of `url` is in flight.
  bool downloading(std::string_view url) const;

  /// Logs once per failure that the schema `shown_url` (the URL as the user or the catalog
  /// wrote it) could not be had, for `reason`. `key` is its normalized URL, or the URL as
  /// written when the URL policy refused it; a failure older than the pause is a new one.
  void report_failure(const std::string& key, std::string_view shown_url,
                      const std::string& reason);
  /// Forgets every remembered failure (new settings may name another proxy or other schemas,
  /// under which they may succeed). Downloads in flight go on.
  void forget_failures();

  /// Records that document URI `uri` is associated with the schema at the normalized `url`.
  void associate(const std::string& uri, std::string url);
  /// The document no longer has an association (it closed, or its text said "none").
  void dissociate(const std::string& uri);
  /// The normalized URL last associated with `uri`; nothing for none.
  std::optional<std::string> association(const std::string& uri) const;

private:
  template <class Outcome> struct Flight;
  using SchemaFlight = Flight<SchemaOutcome>;
  using CatalogFlight = Flight<CatalogOutcome>;
  struct Failure {
    Clock::time_point at;
    /// The download error's message.
    std::string reason;
    /// Whether the log message for this failure was sent.
    bool logged = false;
  };

  /// Downloads `url` into the cache and ends `flight` with the outcome; never throws.
  asio::awaitable<void> download_schema(std::string url, std::optional<std::string> proxy,
                                        std::shared_ptr<SchemaFlight> flight);
  asio::awaitable<void> download_catalog(std::optional<std::string> proxy,
                                         std::shared_ptr<CatalogFlight> flight);
  /// Starts a download task on the protocol thread, outside any job.
  void spawn(asio::awaitable<void> download);
  /// Remembers the failure of `key`, forgetting expired ones once there are many.
  void remember_failure(const std::string& key, std::string reason);

  lsp::Runtime runtime_;
  Outside outside_;
  /// Entries are added once and never replaced.
  schema::SchemaCache cache_;
  SharedCatalog catalog_;
  /// Keys are normalized URLs; an entry goes when its download ends.
  std::unordered_map<std::string, std::shared_ptr<SchemaFlight>> flights_;
  std::shared_ptr<CatalogFlight> catalog_flight_;
  /// Keys are normalized URLs, or the URL as written for one the policy refused.
  std::unordered_map<std::string, Failure> failures_;
  std::optional<Failure> catalog_failure_;
  /// Document URI -> normalized URL of its schema.
  std::unordered_map<std::string, std::string> associations_;
};

} // namespace server
