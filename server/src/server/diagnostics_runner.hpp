// The diagnostics run of one snapshot: syntax, the server's own checks, the schema step,
// suppression; the scheduler then stores and publishes the list while the run is the newest of
// its document. A run whose schema (or the catalog) must first be downloaded publishes what it
// has, leaves its job and is parked here; a task outside any job awaits the download
// (`SchemaService::get`) and resumes it, so no job slot is held through a download. Only the
// newest parked run of a document is kept. Touched only on the protocol thread; the steps over
// a large text run on the blocking pool with the immutable snapshot.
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

#include "document_store/snapshot.hpp"
#include "lsp/client.hpp"
#include "lsp_types/diagnostic.hpp"
#include "schema/model.hpp"
#include "server/current_settings.hpp"
#include "server/diagnostics_scheduler.hpp"
#include "server/pure_work.hpp"
#include "server/schema_service.hpp"
#include "server/settings.hpp"

namespace server {

class DiagnosticsRunner {
public:
  /// The parts a run reads and reports to: the settings (copied out once per run), the
  /// scheduler (staleness, storing, publishing) and the schema service. They outlive the
  /// runner. `client` receives the log message of a run that fails outside any job.
  DiagnosticsRunner(lsp::Client client, PureWork work, const CurrentSettings& settings,
                    DiagnosticsScheduler& scheduler, SchemaService& schemas);
  DiagnosticsRunner(const DiagnosticsRunner&) = delete;
  DiagnosticsRunner& operator=(const DiagnosticsRunner&) = delete;

  /// Begins a new run for the snapshot's URI, which makes every earlier run of it stale, and
  /// runs it (`diagnose`).
  asio::awaitable<void> run(document_store::SharedSnapshot snapshot);
  /// Computes the diagnostics of run number `number` (begun by the scheduler for the snapshot's
  /// URI) over `snapshot`: a plain function of the snapshot per step (syntax, lint, schema,
  /// suppression), with the settings copied out once, and hands them to the scheduler. Stops as
  /// soon as a newer run of the document has begun. When the schema must first be downloaded,
  /// the syntax and lint diagnostics are published at once and the run goes on after the
  /// download, outside the job.
  asio::awaitable<void> diagnose(document_store::SharedSnapshot snapshot, std::uint64_t number);

  /// Texts linted so far: a run that a newer text made stale stops before its lint, which this
  /// count shows (tests and benchmarks).
  std::uint64_t texts_linted() const { return texts_linted_; }

private:
  /// A run past its syntax and lint steps, kept while it waits for the catalog or a download.
  struct Run {
    document_store::SharedSnapshot snapshot;
    std::uint64_t number = 0;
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
  using RunPtr = std::shared_ptr<Run>;

  /// The schema step as far as it goes without waiting: chooses the schema, records the
  /// association, and has the cached schema validated against. Gives the schema diagnostics,
  /// or none when `run` must wait for the catalog or its schema: then it is parked and a task
  /// outside any job awaits the download (`await_download`), after which the run goes on in
  /// `resume`. A refused URL or a failed download gives one Warning on the "$schema=" comment's
  /// line when the comment chose the schema (on the first line for the `schemas` setting), else
  /// one log message per URL and failure.
  std::optional<std::vector<lsp_types::Diagnostic>> schema_step(const RunPtr& run);
  /// The schema diagnostics against the cached schema the schema step chose for `run`.
  asio::awaitable<std::vector<lsp_types::Diagnostic>> validate_chosen(const RunPtr& run);
  /// Parks `run` and starts, outside any job, the task that awaits the schema at `url` (the
  /// catalog for none) and then resumes the run, unless a newer run of its document was parked
  /// meanwhile.
  void wait_for_download(const RunPtr& run, std::optional<std::string> url);
  asio::awaitable<void> await_download(std::string uri, std::uint64_t number,
                                       std::optional<std::string> url,
                                       std::optional<std::string> proxy);
  /// Goes on with a run whose download ended: unless it is stale, finishes the schema step and
  /// publishes again.
  void resume(const RunPtr& run);
  asio::awaitable<void> resumed(RunPtr run);
  /// Sends one "window/logMessage" of type Error: `what`, then what `error` says.
  void log_failure(std::string_view what, std::exception_ptr error);

  lsp::Client client_;
  PureWork work_;
  const CurrentSettings& settings_;
  DiagnosticsScheduler& scheduler_;
  SchemaService& schemas_;
  std::uint64_t texts_linted_ = 0;
  /// Per document URI, its newest run that waits for a download. Only the newest of a document
  /// can still publish, so an older one leaves when a newer one is parked: a dead host does not
  /// gather one waiting snapshot per edit.
  std::unordered_map<std::string, RunPtr> parked_;
};

} // namespace server
