// The server state and the handlers that need it. `Backend` keeps only what must be shared
// between jobs: the locked pieces of state, copying them out, awaiting downloads, the stale-run
// guard and publishing. What a handler computes is a plain function of a snapshot and settings
// values in its feature's folder (lint, schema choice, validation, queries). Handlers run as jobs
// on the one protocol thread; each takes one lock at a time, copies out or writes, and releases
// it before the next lock and before any suspension point.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "document_store/document_store.hpp"
#include "lsp/client.hpp"
#include "lsp/runtime.hpp"
#include "lsp_types/diagnostic.hpp"
#include "schema/cache.hpp"
#include "schema/catalog.hpp"
#include "server/guarded.hpp"
#include "server/params.hpp"
#include "server/settings.hpp"
#include "yaml_parser/pos.hpp"

namespace server {

/// The downloaded schema catalog; shared and never modified, so handing it out copies a pointer.
using SharedCatalog = std::shared_ptr<const schema::SchemaStoreCatalog>;

class Backend {
public:
  /// The client handle and the run time (for the detached registration task and blocking
  /// work). Every piece of state starts empty; the settings start as the defaults.
  Backend(lsp::Client client, lsp::Runtime runtime);

  // Lifecycle. `capabilities` is the ServerCapabilities record of the routed methods
  // (`capabilities_of`); the position encoding is added here, once the client's offer is known.
  asio::awaitable<nlohmann::json> initialize(InitializeParams params,
                                             const nlohmann::json& capabilities);
  asio::awaitable<void> initialized();
  asio::awaitable<nlohmann::json> shutdown();

  // Text synchronisation and workspace notifications.
  asio::awaitable<void> did_open(DidOpenParams params);
  asio::awaitable<void> did_change(DidChangeParams params);
  asio::awaitable<void> did_close(DidCloseParams params);
  asio::awaitable<void> did_change_configuration(DidChangeConfigurationParams params);
  asio::awaitable<void> did_change_watched_files(DidChangeWatchedFilesParams params);

  /// Computes, stores and publishes the diagnostics of one snapshot: a plain function of the
  /// snapshot per step (syntax, lint, schema, suppression), with the settings copied out once.
  asio::awaitable<void> run_diagnostics(document_store::SharedSnapshot snapshot);

  /// A snapshot of `text` for `uri` with columns in the unit agreed with the client.
  document_store::SharedSnapshot make_snapshot(std::string uri, std::optional<std::int64_t> version,
                                               std::string text);

  // Copies out: one short hold of one lock each.

  /// The current settings record; the defaults when the lock is unusable.
  Settings settings();
  /// The diagnostics last published for a URI text; none for no URL, an unknown URI or an
  /// unusable lock.
  std::optional<std::vector<lsp_types::Diagnostic>> get_diagnostics(std::string_view uri);
  /// The normalized schema URL last associated with a document URI text; none for no URL, a
  /// document without association or an unusable lock.
  std::optional<std::string> get_document_schema(std::string_view uri);
  /// The stored snapshot of a document URI text; null for no URL, a document that is not open or
  /// an unusable lock. Queries work on it without any lock: it never changes.
  document_store::SharedSnapshot snapshot(std::string_view uri);
  /// The schema associated with a document URI text: the normalized URL and the compiled schema
  /// when the cache holds it (null while its download has not finished or after it failed).
  /// None for no association. Nothing is downloaded here.
  struct DocumentSchema {
    std::string url;
    schema::SchemaPtr schema;
  };
  std::optional<DocumentSchema> document_schema(std::string_view uri);
  /// The column unit positions are exchanged in (scalar values until a client offers UTF-16 or
  /// says nothing at `initialize`).
  yaml_parser::ColumnUnit column_unit();

private:
  /// The schema diagnostics of `snapshot`: chooses the schema (fetching the catalog when only it
  /// can still match), records the association, takes the compiled schema from the cache or
  /// downloads it, and validates. A refused URL or a failed download adds nothing, says nothing.
  asio::awaitable<std::vector<lsp_types::Diagnostic>>
  schema_diagnostics(const document_store::Snapshot& snapshot, const Settings& settings,
                     YamlVersion version);
  /// The stored catalog, or a fresh download of it (stored on success). A failed download sends
  /// the Warning log message and yields null; nothing is remembered, so the next call tries again.
  asio::awaitable<SharedCatalog> get_or_fetch_schemastore_catalog(std::optional<std::string> proxy);
  /// The compiled schema at a normalized URL: from the cache, or downloaded on the blocking pool
  /// with a snapshot of the cache. Null when the download or compilation failed.
  asio::awaitable<schema::SchemaPtr> load_schema(std::string normalized,
                                                 std::optional<std::string> proxy);

  /// Starts a run for `uri`: its number, later compared by `is_latest_run`. Numbers come from one
  /// counter for all URIs, so a run from before a close never matches a run after a reopen.
  std::uint64_t begin_run(const std::string& uri);
  bool is_latest_run(const std::string& uri, std::uint64_t run);
  void publish(const std::string& uri, const std::vector<lsp_types::Diagnostic>& diagnostics);
  /// The params of "textDocument/publishDiagnostics" as JSON text (never with a version).
  static std::string publish_params(const std::string& uri,
                                    const std::vector<lsp_types::Diagnostic>& diagnostics);

  lsp::Client client_;
  lsp::Runtime runtime_;

  Guarded<document_store::DocumentStore> documents_;
  Guarded<std::unordered_map<std::string, std::vector<lsp_types::Diagnostic>>>
      published_diagnostics_;
  Guarded<Settings> settings_;
  /// Set once by `initialize`, read by every snapshot build: a plain atomic, not a lock.
  std::atomic<yaml_parser::ColumnUnit> column_unit_{yaml_parser::ColumnUnit::ScalarValues};
  /// Document URI -> normalized URL of its schema; an entry goes when its document closes.
  Guarded<std::unordered_map<std::string, std::string>> document_schemas_;
  /// Only grows: entries are added once and never replaced.
  Guarded<schema::SchemaCache> schema_cache_;
  /// Null until the first successful catalog download; then kept for the life of the process.
  Guarded<SharedCatalog> schemastore_catalog_;
  /// The last run number handed out, and per URI the number of its newest run: an older run that
  /// finishes late must not overwrite what a newer one published, nor publish after the document
  /// was closed (closing erases the URI's entry, so no earlier run is the newest any more).
  struct Runs {
    std::uint64_t last = 0;
    std::unordered_map<std::string, std::uint64_t> newest;
  };
  Guarded<Runs> runs_;
};

} // namespace server
