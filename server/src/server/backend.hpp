// The server state and the handlers that need it. `Backend` is the name handlers reach the
// state by; the state itself lives in parts with one job each: the open documents and their
// pending texts (`OpenDocuments`), the diagnostics scheduler (runs, staleness, the stored lists,
// publishing), the settings (`CurrentSettings`) and the schema service (`SchemaService`: cache,
// catalog, downloads, failure pauses, associations). What a handler computes is a plain function of
// a snapshot and settings values in its feature's folder. Handlers run as jobs on the one protocol
// thread, which alone touches these parts, so they need no locks; long pure work on a large text
// runs on the blocking pool (`PureWork`) with the immutable snapshot, and the job awaits it.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "document_store/snapshot.hpp"
#include "lsp/client.hpp"
#include "lsp/runtime.hpp"
#include "lsp_types/diagnostic.hpp"
#include "server/current_settings.hpp"
#include "server/diagnostics_scheduler.hpp"
#include "server/limits.hpp"
#include "server/open_documents.hpp"
#include "server/params.hpp"
#include "server/pure_work.hpp"
#include "server/schema_service.hpp"
#include "server/settings.hpp"
#include "yaml_parser/pos.hpp"

namespace server {

class Backend {
public:
  /// The client handle and the run time (for the detached registration task and blocking
  /// work). Every piece of state starts empty; the settings start as the defaults. Texts of at
  /// least `pool_from_bytes` are worked on off the protocol thread (tests lower it).
  Backend(lsp::Client client, lsp::Runtime runtime,
          std::size_t pool_from_bytes = limits::pool_from_text_bytes);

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

  // What handlers read; protocol thread only.

  /// The current settings record.
  Settings settings();
  /// The diagnostics last published for a URI text, shared with the store (a request never
  /// copies a long list); null for no URL or an unknown URI.
  DiagnosticList get_diagnostics(std::string_view uri);
  /// The normalized schema URL last associated with a document URI text; none for no URL or a
  /// document without association.
  std::optional<std::string> document_schema_url(std::string_view uri);
  /// The current snapshot of a document URI text; null for no URL or a document that is not
  /// open. It never changes, so a query may hand it to the pool. A change whose run has not
  /// come yet is parsed and stored first, so a query sees every change before it; this one does
  /// that parse inline and waits for one in flight, blocking: jobs use `ready_snapshot`.
  document_store::SharedSnapshot snapshot(std::string_view uri);
  /// The same for a job: a large pending text is parsed on the pool and a parse in flight is
  /// awaited, while other jobs go on. Null also when the job was cancelled meanwhile.
  asio::awaitable<document_store::SharedSnapshot> ready_snapshot(std::string_view uri);
  /// Where a job's long pure work on a text runs (inline, or on the pool for a large text).
  const PureWork& pure_work() const { return work_; }
  /// The schema associated with a document URI text: the normalized URL and the compiled schema
  /// when the cache holds it (null while its download has not finished or after it failed).
  /// `std::nullopt` for no association. Nothing is downloaded here.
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
    /// Set when the run's wait for a download ended: a run waits for each at most once.
    bool waited_for_catalog = false;
    bool waited_for_schema = false;
    /// What its schema's download answered when it failed (empty after a success).
    std::string schema_failure;
    /// Set when the documents are to be validated against a schema: what the run found then is
    /// published even when it adds no diagnostic, since hover and completion now have the
    /// schema (and the editor learns that it is in).
    bool validated = false;
    /// The cached schema the schema step chose: the caller validates against it (on the pool
    /// for a large text) and clears it.
    schema::SchemaPtr to_validate;
  };
  using SchemaRunPtr = std::shared_ptr<SchemaRun>;

  /// Runs the steps of run number `run` over `snapshot`, stopping as soon as it is stale.
  asio::awaitable<void> diagnose(document_store::SharedSnapshot snapshot, std::uint64_t run);
  /// Parses the URI's text recorded for run number `run` (or awaits its parse in flight) and,
  /// when a snapshot comes of it, runs the diagnostics steps over it.
  asio::awaitable<void> parse_and_diagnose(const std::string& uri, std::uint64_t run);

  /// The schema step as far as it goes without waiting: chooses the schema, records the
  /// association, and has the cached schema validated against. Gives the schema diagnostics,
  /// or none when `run` must wait for the catalog or its schema: then it is parked and a task
  /// outside any job awaits the download (`await_download`), after which the run goes on in
  /// `resume`. A refused URL or a failed download gives one Warning on the "$schema=" comment's
  /// line when the comment chose the schema (on the first line for the `schemas` setting), else
  /// one log message per URL and failure.
  std::optional<std::vector<lsp_types::Diagnostic>> schema_step(const SchemaRunPtr& run);
  /// Goes on with a run whose download ended: unless it is stale, finishes the schema step and
  /// publishes again.
  void resume(const SchemaRunPtr& run);
  /// The schema diagnostics against the cached schema the schema step chose for `run`.
  asio::awaitable<std::vector<lsp_types::Diagnostic>> validate_chosen(const SchemaRunPtr& run);
  asio::awaitable<void> resumed(SchemaRunPtr run);
  bool is_latest_run(const std::string& uri, std::uint64_t run) {
    return diagnostics_.is_latest(uri, run);
  }
  /// Parks `run` and starts, outside any job, the task that awaits the schema at `url` (the
  /// catalog for none) and then resumes the run, unless a newer run of its document was parked
  /// meanwhile.
  void wait_for_download(const SchemaRunPtr& run, std::optional<std::string> url);
  asio::awaitable<void> await_download(std::string uri, std::uint64_t run,
                                       std::optional<std::string> url,
                                       std::optional<std::string> proxy);
  /// Sends one "window/logMessage" of type Warning.
  void log_warning(std::string message);
  /// Sends one "window/logMessage" of type Error: `what`, then what `error` says.
  void log_failure(std::string_view what, std::exception_ptr error);

  lsp::Client client_;
  lsp::Runtime runtime_;
  PureWork work_;

  CurrentSettings settings_;
  OpenDocuments documents_;
  DiagnosticsScheduler diagnostics_;
  std::uint64_t texts_linted_ = 0;

  SchemaService schemas_;
  /// Per document URI, its newest run that waits for a download. Only the newest of a document
  /// can still publish, so an older one leaves when a newer one is parked: a dead host does not
  /// gather one waiting snapshot per edit.
  std::unordered_map<std::string, SchemaRunPtr> waiting_runs_;
};

} // namespace server
