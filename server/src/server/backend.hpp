// The server state and the handlers that need it. `Backend` keeps only what must be shared
// between jobs: the locked pieces of state, copying them out, awaiting downloads, the stale-run
// guard and publishing. What a handler computes is a plain function of a snapshot and settings
// values in its feature's folder (lint, schema choice, validation, queries). Handlers run as jobs
// on the one protocol thread; each takes one lock at a time, copies out or writes, and releases
// it before the next lock and before any suspension point.
#pragma once

#include <atomic>
#include <chrono>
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
/// A published list of diagnostics; shared and never modified, like the catalog.
using DiagnosticList = std::shared_ptr<const std::vector<lsp_types::Diagnostic>>;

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
  /// Starts a new run for the snapshot's URI, which makes every earlier run of it stale. When
  /// the schema must first be downloaded, the syntax and lint diagnostics are published at once
  /// and the run goes on after the download, outside the job (see `schema_step`).
  asio::awaitable<void> run_diagnostics(document_store::SharedSnapshot snapshot);

  /// A snapshot of `text` for `uri` with columns in the unit agreed with the client.
  document_store::SharedSnapshot make_snapshot(std::string uri, std::optional<std::int64_t> version,
                                               std::string text);

  // Copies out: one short hold of one lock each.

  /// The current settings record; the defaults when the lock is unusable.
  Settings settings();
  /// The diagnostics last published for a URI text, shared with the store (a request never
  /// copies a long list); null for no URL, an unknown URI or an unusable lock.
  DiagnosticList get_diagnostics(std::string_view uri);
  /// The normalized schema URL last associated with a document URI text; none for no URL, a
  /// document without association or an unusable lock.
  std::optional<std::string> get_document_schema(std::string_view uri);
  /// The stored snapshot of a document URI text; null for no URL, a document that is not open or
  /// an unusable lock. Queries work on it without any lock: it never changes. A change whose run
  /// has not come yet is parsed and stored here first, so a query sees every change before it.
  document_store::SharedSnapshot snapshot(std::string_view uri);
  /// The schema associated with a document URI text: the normalized URL and the compiled schema
  /// when the cache holds it (null while its download has not finished or after it failed).
  /// None for no association. Nothing is downloaded here.
  struct DocumentSchema {
    std::string url;
    schema::SchemaPtr schema;
  };
  std::optional<DocumentSchema> document_schema(std::string_view uri);
  /// How much work the runs did so far: texts parsed into snapshots and texts linted. Runs that
  /// a newer text made stale stop early, which these counts show (tests and benchmarks).
  struct WorkCounts {
    std::uint64_t texts_parsed = 0;
    std::uint64_t texts_linted = 0;
  };
  WorkCounts work_counts() const;
  /// The column unit positions are exchanged in (scalar values until a client offers UTF-16 or
  /// says nothing at `initialize`).
  yaml_parser::ColumnUnit column_unit();

private:
  /// A run past its syntax and lint steps, kept while it waits for the catalog or a download.
  struct SchemaRun {
    document_store::SharedSnapshot snapshot;
    std::uint64_t run = 0;
    Settings settings;
    YamlVersion version = YamlVersion::V1_2;
    /// The syntax and lint diagnostics, suppressed, as published while the run waits (the
    /// store holds the same list).
    DiagnosticList diagnostics;
    /// Set when the run joins a waiting list: a run waits for each download at most once.
    bool waited_for_catalog = false;
    bool waited_for_schema = false;
    /// Set when the documents were validated against a schema: what the run found then is
    /// published even when it adds no diagnostic, since hover and completion now have the
    /// schema (and the editor learns that it is in).
    bool validated = false;
  };
  using SchemaRunPtr = std::shared_ptr<SchemaRun>;

  /// Runs the steps of run number `run` over `snapshot`, stopping as soon as it is stale.
  asio::awaitable<void> diagnose(document_store::SharedSnapshot snapshot, std::uint64_t run);
  /// Lets the protocol thread read and start what has arrived, then says whether `run` is still
  /// the newest for `uri`: how a run notices between its steps that a newer text came.
  asio::awaitable<bool> still_newest(const std::string& uri, std::uint64_t run);

  /// The schema step as far as it goes without waiting: chooses the schema, records the
  /// association, and validates against the cached schema. Gives the schema diagnostics, or
  /// none when `run` was put on the waiting list of the catalog or of its schema's download
  /// (started here when none is in flight); the run goes on in `resume` when that ends. A
  /// refused URL or a failed download gives one Warning on the "$schema=" comment's line when
  /// the comment chose the schema, else one log message per URL and failure.
  std::optional<std::vector<lsp_types::Diagnostic>> schema_step(const SchemaRunPtr& run);
  /// Goes on with a run whose download ended: unless it is stale, finishes the schema step and
  /// publishes again.
  void resume(const SchemaRunPtr& run);
  /// Suppression, store and publish of a run's list, when the run is still the newest.
  void finish(std::uint64_t run, const document_store::Snapshot& snapshot,
              std::vector<lsp_types::Diagnostic> diagnostics);
  /// Store and publish of a suppressed list, when the run is still the newest; then the heap's
  /// free pages go back after a large text.
  void store_and_publish(std::uint64_t run, const document_store::Snapshot& snapshot,
                         DiagnosticList diagnostics);
  /// One download of a schema and of the catalog at a time: detached tasks on the io_context,
  /// each resuming every run that waits for it when it ends.
  asio::awaitable<void> download_schema(std::string normalized, std::optional<std::string> proxy);
  asio::awaitable<void> download_catalog(std::optional<std::string> proxy);
  /// Sends one "window/logMessage" of type Warning.
  void log_warning(std::string message);

  /// The text of the newest `didChange` of a URI until a run or a query needs its snapshot:
  /// a text that a newer one replaces first is never parsed.
  struct PendingChange {
    std::uint64_t run = 0;
    std::optional<std::int64_t> version;
    std::string text;
    /// Built on first need, by the run or by a query that came in between.
    document_store::SharedSnapshot built;
  };
  /// Builds and stores the snapshot of the URI's pending change, if it has one not built yet;
  /// gives the built snapshot (null without a pending change).
  document_store::SharedSnapshot apply_pending_change(const std::string& uri);
  /// Applies every pending change (before a run over all open documents).
  void apply_pending_changes();

  /// Starts a run for `uri`: its number, later compared by `is_latest_run`. Numbers come from one
  /// counter for all URIs, so a run from before a close never matches a run after a reopen.
  std::uint64_t begin_run(const std::string& uri);
  bool is_latest_run(const std::string& uri, std::uint64_t run);
  void publish(const std::string& uri, const std::vector<lsp_types::Diagnostic>& diagnostics);
  /// The whole "textDocument/publishDiagnostics" message as JSON text (never with a version),
  /// written once into a buffer of about its size.
  static std::string publish_message(const std::string& uri,
                                     const std::vector<lsp_types::Diagnostic>& diagnostics);

  lsp::Client client_;
  lsp::Runtime runtime_;

  Guarded<document_store::DocumentStore> documents_;
  Guarded<std::unordered_map<std::string, DiagnosticList>> published_diagnostics_;
  Guarded<Settings> settings_;
  /// Why the settings of `initialize` were refused, sent once the client can hear it.
  Guarded<std::optional<std::string>> startup_warning_;
  /// Set once by `initialize`, read by every snapshot build: a plain atomic, not a lock.
  std::atomic<yaml_parser::ColumnUnit> column_unit_{yaml_parser::ColumnUnit::ScalarValues};
  /// Whether the client said it takes a dynamic registration of watched files.
  std::atomic<bool> register_watchers_{false};
  std::atomic<std::uint64_t> texts_parsed_{0};
  std::atomic<std::uint64_t> texts_linted_{0};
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
  Guarded<std::unordered_map<std::string, PendingChange>> pending_changes_;

  /// A download that failed is not tried again for this long (a settings change forgets it).
  static constexpr std::chrono::seconds failed_download_pause{30};
  struct FailedDownload {
    std::chrono::steady_clock::time_point at;
    /// The download error's message.
    std::string reason;
    /// Whether the log message for this failure was sent.
    bool logged = false;
  };
  /// Downloads in flight with the runs waiting for each, and recent failures. Keys are
  /// normalized URLs (or the URL as written, for one the policy refused).
  struct Downloads {
    std::unordered_map<std::string, std::vector<SchemaRunPtr>> schemas;
    std::optional<std::vector<SchemaRunPtr>> catalog;
    std::unordered_map<std::string, FailedDownload> failed;
    std::optional<std::chrono::steady_clock::time_point> catalog_failed_at;
  };
  Guarded<Downloads> downloads_;
};

} // namespace server
