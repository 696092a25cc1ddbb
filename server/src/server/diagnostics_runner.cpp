// One diagnostics run for one snapshot: syntax, the server's own checks, the schema step
// (schema_step.cpp, with the parking of runs that wait for a download), suppression, store,
// publish. Each step appends to one list, so the published order is the step order. Between the
// steps a run lets newer input in and stops when a newer run of its document has begun: behind a
// fast typist only the newest text is worked on. The steps over a large text run on the blocking
// pool with the snapshot, one at a time, so the run keeps its order while other jobs go on.
// (Awaitables are made before they are awaited: g++ 12 mishandles temporaries inside a co_await
// operand.)
#include "server/diagnostics_runner.hpp"

#include <algorithm>
#include <utility>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "large_memory/buffers.hpp"
#include "lint/lint.hpp"
#include "schema_validation/validate_documents.hpp"

namespace server {

namespace {

lint::LintOptions lint_options(const document_store::Snapshot& snapshot, const Settings& settings,
                               YamlVersion version) {
  lint::LintOptions options;
  options.checks =
      lint::settings::ValidationSettings::from_texts(settings.flow_style, settings.duplicate_keys);
  options.key_ordering = settings.key_ordering;
  options.custom_tags =
      lint::merge_custom_tags(settings.custom_tags, snapshot.modelines().custom_tags);
  options.yaml12 = version == YamlVersion::V1_2;
  return options;
}

// The room the first list of a large text (no earlier list's room is kept yet) takes at once: a
// mapped block's worth, rounded up to a block on whole huge pages. Grown from nothing instead,
// the list passed through every smaller size in the heap, each step on fresh pages and copying
// what it held, which made opening a file cost more than editing it. Only the pages the
// diagnostics fill are touched: the rest is address space. Not less: only a list of at least a
// mapped block is kept for the next run when it is freed, and a room a diagnostic short of it
// (or one sized for a text of a few MiB) went back to the system after each run, so that every
// edit touched its list's pages afresh. On whole huge pages, so that the huge pages a list fills
// can be huge pages: the lint asks for them once it knows how many diagnostics come
// (`reserve_diagnostics`), not here, as a list that ends just past a huge page's start would
// hold that whole page until the lint ends. Nor is it larger: a room of tens of MiB made a large
// list slower than one grown onto huge pages.
constexpr std::size_t first_list_room = large_memory::smallest_mapped_room<lsp_types::Diagnostic>;

// Drops the diagnostics that a suppression comment of the text silences.
void suppress(const document_store::Snapshot& snapshot,
              std::vector<lsp_types::Diagnostic>& diagnostics) {
  const auto& suppression = snapshot.suppression();
  std::erase_if(diagnostics, [&](const lsp_types::Diagnostic& d) {
    return suppression.is_suppressed(d.range.start.line, d.code_text());
  });
}

} // namespace

DiagnosticsRunner::DiagnosticsRunner(lsp::Client client, PureWork work,
                                     const CurrentSettings& settings,
                                     DiagnosticsScheduler& scheduler, SchemaService& schemas)
    : client_(std::move(client)), work_(std::move(work)), settings_(settings),
      scheduler_(scheduler), schemas_(schemas) {}

asio::awaitable<void> DiagnosticsRunner::run(document_store::SharedSnapshot snapshot) {
  const auto number = scheduler_.begin(snapshot->uri());
  auto steps = diagnose(std::move(snapshot), number);
  co_await std::move(steps);
}

asio::awaitable<void> DiagnosticsRunner::diagnose(document_store::SharedSnapshot snapshot,
                                                  std::uint64_t number) {
  const std::string& uri = snapshot->uri();
  const std::size_t text_bytes = snapshot->text().size();
  const Settings current = settings_.get();
  if (!current.effective_validate()) {
    auto publishing = scheduler_.publish(
        number, uri, text_bytes, std::make_shared<const std::vector<lsp_types::Diagnostic>>());
    co_await std::move(publishing);
    co_return;
  }

  auto checked = scheduler_.still_newest(uri, number);
  if (!co_await std::move(checked))
    co_return;
  auto pending = std::make_shared<Run>();
  pending->version = yaml_version_for(snapshot->modelines().yaml_version, current);
  ++texts_linted_;
  // Syntax and lint, already suppressed: the list the run publishes at once when it must wait
  // for a download.
  auto linting = work_.run(
      text_bytes, [snapshot, options = lint_options(*snapshot, current, pending->version)] {
        // A large text's list fills the room of an earlier one (see `reuse_diagnostics_storage`);
        // a small text's list stays small and in the heap.
        std::vector<lsp_types::Diagnostic> found;
        if (snapshot->text().size() >= large_memory::mapped_block_bytes) {
          found = lsp_types::reuse_diagnostics_storage();
          if (found.capacity() == 0)
            found.reserve(first_list_room);
        }
        lsp_types::append_diagnostics(found, snapshot->syntax_diagnostics());
        lint::lint_into(snapshot->documents(), options, found);
        suppress(*snapshot, found);
        // The room past the last diagnostic holds no pages: what a longer list in the same room
        // touched (or a huge page only partly filled) would otherwise stay resident, kept with
        // the list for the next run.
        large_memory::release_unused_room(found);
        return found;
      });
  std::vector<lsp_types::Diagnostic> found = co_await std::move(linting);

  checked = scheduler_.still_newest(uri, number);
  if (!co_await std::move(checked))
    co_return;
  pending->snapshot = snapshot;
  pending->number = number;
  pending->settings = current;
  // The schema step runs also for a text that failed to load: its "$schema=" comment still
  // sets or removes the association, and the schema is still fetched, with nothing to
  // validate.
  auto schema_found = schema_step(pending);
  if (pending->to_validate) {
    auto validating = validate_chosen(pending);
    auto found_by_schema = co_await std::move(validating);
    lsp_types::append_diagnostics(*schema_found, std::move(found_by_schema));
  }
  DiagnosticList list;
  if (schema_found) {
    suppress(*snapshot, *schema_found);
    lsp_types::append_diagnostics(found, std::move(*schema_found));
    list = lsp_types::share_diagnostics(std::move(found));
  } else {
    // The run waits for a download outside this job: what it has is published now, and again
    // with the schema diagnostics once the download ends. The download's end is handled on
    // this thread, so the run cannot resume before its list is set here.
    list = lsp_types::share_diagnostics(std::move(found));
    pending->diagnostics = list;
  }
  auto publishing = scheduler_.publish(number, uri, text_bytes, std::move(list));
  co_await std::move(publishing);
}

void DiagnosticsRunner::resume(const RunPtr& pending) {
  if (!scheduler_.is_latest(pending->snapshot->uri(), pending->number))
    return;
  asio::co_spawn(work_.runtime().io(), resumed(pending), [this](std::exception_ptr error) {
    // Outside any job: its failure is said in the log, as a failed notification's is.
    if (error)
      log_failure("A diagnostics run failed after its schema download", error);
  });
}

asio::awaitable<void> DiagnosticsRunner::resumed(RunPtr pending) {
  auto schema_found = schema_step(pending);
  if (pending->to_validate) {
    auto validating = validate_chosen(pending);
    auto found_by_schema = co_await std::move(validating);
    lsp_types::append_diagnostics(*schema_found, std::move(found_by_schema));
  }
  // Nothing new to say (no schema came of the wait): what was published stands.
  if (!schema_found || (schema_found->empty() && !pending->validated))
    co_return;
  // The stored list is suppressed already: only the new diagnostics are.
  const document_store::SharedSnapshot& snapshot = pending->snapshot;
  auto merging = work_.run(snapshot->text().size(), [snapshot, before = pending->diagnostics,
                                                     found = std::move(*schema_found)]() mutable {
    suppress(*snapshot, found);
    std::vector<lsp_types::Diagnostic> all = *before;
    lsp_types::append_diagnostics(all, std::move(found));
    return DiagnosticList(lsp_types::share_diagnostics(std::move(all)));
  });
  DiagnosticList all = co_await std::move(merging);
  auto publishing =
      scheduler_.publish(pending->number, snapshot->uri(), snapshot->text().size(), std::move(all));
  co_await std::move(publishing);
}

asio::awaitable<std::vector<lsp_types::Diagnostic>>
DiagnosticsRunner::validate_chosen(const RunPtr& pending) {
  schema::SchemaPtr schema = std::exchange(pending->to_validate, nullptr);
  const schema_validation::ValidationOptions options{
      pending->settings.effective_format_validation(), pending->version == YamlVersion::V1_2};
  const document_store::SharedSnapshot& snapshot = pending->snapshot;
  auto validating =
      work_.run(snapshot->text().size(), [snapshot, schema = std::move(schema), options] {
        return schema_validation::validate(snapshot->documents(), *schema, options);
      });
  auto found = co_await std::move(validating);
  co_return found;
}

void DiagnosticsRunner::log_failure(std::string_view what, std::exception_ptr error) {
  std::string message(what);
  message += ": ";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message += e.what();
  } catch (...) {
    message += "unknown exception";
  }
  client_.send_notification("window/logMessage",
                            nlohmann::json{{"type", 1}, {"message", std::move(message)}});
}

} // namespace server
