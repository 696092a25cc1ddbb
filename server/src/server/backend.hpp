// The server state and the handlers that need it. `Backend` is the name handlers reach the
// state by; the state itself lives in parts with one job each: `OpenDocuments` (texts, pending
// changes, stored snapshots), `DiagnosticsRunner` (the diagnostics run of a snapshot, and the
// runs parked while a download is awaited), `DiagnosticsScheduler` (which run is the newest, the
// stored lists, publishing), `CurrentSettings` and `SchemaService` (cache, catalog, downloads,
// failure pauses, associations). What a handler computes is a plain function of a snapshot and
// settings values in its feature's folder. Handlers run as jobs on the one protocol thread, which
// alone touches these parts, so they need no locks; long pure work on a large text runs on the
// blocking pool (`PureWork`) with the immutable snapshot, and the job awaits it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "document_store/snapshot.hpp"
#include "lsp/client.hpp"
#include "lsp/runtime.hpp"
#include "lsp_types/diagnostic.hpp"
#include "server/current_settings.hpp"
#include "server/diagnostics_runner.hpp"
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

  /// Computes, stores and publishes the diagnostics of one snapshot in a new run for its URI,
  /// which makes every earlier run of it stale (`DiagnosticsRunner::run`).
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
  /// The current snapshot of a document URI text; null for no URL, a document that is not open,
  /// or when the job was cancelled meanwhile. It never changes, so a query may hand it to the
  /// pool. A change whose run has not come yet is parsed and stored first, so a query sees every
  /// change before it: a large pending text is parsed on the pool and a parse in flight is
  /// awaited, while other jobs go on.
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
  /// Parses the URI's text recorded for run number `run` (or awaits its parse in flight) and,
  /// when a snapshot comes of it, runs the diagnostics steps over it.
  asio::awaitable<void> parse_and_diagnose(const std::string& uri, std::uint64_t run);
  /// Sends one "window/logMessage" of type Warning.
  void log_warning(std::string message);

  lsp::Client client_;
  lsp::Runtime runtime_;
  PureWork work_;

  CurrentSettings settings_;
  OpenDocuments documents_;
  DiagnosticsScheduler diagnostics_;
  SchemaService schemas_;
  DiagnosticsRunner runner_;
};

} // namespace server
