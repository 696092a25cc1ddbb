// One diagnostics run for one snapshot: syntax, the server's own checks, the schema step
// (schema_step.cpp), suppression, store, publish. Each step appends to one list, so the
// published order is the step order. Between the steps a run lets newer input in and stops when
// a newer run of its document has begun: behind a fast typist only the newest text is worked on.
// (Awaitables are made before they are awaited: g++ 12 mishandles temporaries inside a co_await
// operand.)
#include "server/backend.hpp"

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include "lint/lint.hpp"
#include "lsp/large_buffer.hpp"
#include "lsp_types/diagnostic_text.hpp"

namespace server {

namespace {

constexpr std::string_view publish_method = "textDocument/publishDiagnostics";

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

// Drops the diagnostics that a suppression comment of the text silences.
void suppress(const document_store::Snapshot& snapshot,
              std::vector<lsp_types::Diagnostic>& diagnostics) {
  const auto& suppression = snapshot.suppression();
  std::erase_if(diagnostics, [&](const lsp_types::Diagnostic& d) {
    return suppression.is_suppressed(d.range.start.line, d.code_text());
  });
}

} // namespace

std::uint64_t Backend::begin_run(const std::string& uri) {
  return runs_
      .with([&](Runs& runs) {
        const std::uint64_t run = ++runs.last;
        runs.newest.insert_or_assign(uri, run);
        return run;
      })
      .value_or(0);
}

bool Backend::is_latest_run(const std::string& uri, std::uint64_t run) {
  return runs_
      .with([&](Runs& runs) {
        auto it = runs.newest.find(uri);
        return it != runs.newest.end() && it->second == run;
      })
      .value_or(true);
}

std::string Backend::publish_message(const std::string& uri,
                                     const std::vector<lsp_types::Diagnostic>& diagnostics) {
  // Never a "version": the diagnostics belong to whatever text the editor has. Written as text
  // directly and once: an edit can publish thousands of diagnostics, and a copy or a doubling of
  // the buffer would hold the text twice or more.
  std::string message = lsp::Client::notification_head(publish_method);
  lsp::reserve_large(message, message.size() + lsp_types::diagnostics_json_size_hint(diagnostics) +
                                  2 * uri.size() + 32);
  message += "{\"diagnostics\":";
  lsp_types::append_diagnostics_json(message, diagnostics);
  message += ",\"uri\":";
  lsp_types::append_json_string(message, uri);
  message += '}';
  return message;
}

void Backend::publish(const std::string& uri,
                      const std::vector<lsp_types::Diagnostic>& diagnostics) {
  client_.send_notification_text(publish_method, publish_message(uri, diagnostics));
}

asio::awaitable<bool> Backend::still_newest(const std::string& uri, std::uint64_t run) {
  // A post to the io_context's queue: input read meanwhile is decoded and its jobs start (a
  // newer text of this document begins its run there) before this run goes on.
  co_await asio::post(runtime_.io(), asio::use_awaitable);
  co_return is_latest_run(uri, run);
}

asio::awaitable<void> Backend::run_diagnostics(document_store::SharedSnapshot snapshot) {
  const auto run = begin_run(snapshot->uri());
  auto steps = diagnose(std::move(snapshot), run);
  co_await std::move(steps);
}

asio::awaitable<void> Backend::diagnose(document_store::SharedSnapshot snapshot,
                                        std::uint64_t run) {
  const std::string& uri = snapshot->uri();
  const Settings current = settings();
  if (!current.effective_validate()) {
    finish(run, *snapshot, {});
    co_return;
  }

  auto checked = still_newest(uri, run);
  if (!co_await std::move(checked))
    co_return;
  auto pending = std::make_shared<SchemaRun>();
  std::vector<lsp_types::Diagnostic> found = snapshot->syntax_diagnostics();
  pending->version = yaml_version_for(snapshot->modelines().yaml_version, current);
  texts_linted_.fetch_add(1, std::memory_order_relaxed);
  lsp_types::append_diagnostics(
      found, lint::lint(*snapshot, lint_options(*snapshot, current, pending->version)));

  checked = still_newest(uri, run);
  if (!co_await std::move(checked))
    co_return;
  pending->snapshot = snapshot;
  pending->run = run;
  pending->settings = current;
  // The schema step runs also for a text that failed to load: its "$schema=" comment still
  // sets or removes the association, and the schema is still fetched, with nothing to
  // validate.
  auto schema_found = schema_step(pending);
  if (schema_found) {
    lsp_types::append_diagnostics(found, std::move(*schema_found));
    finish(run, *snapshot, std::move(found));
    co_return;
  }
  // The run waits for a download outside this job: what it has is published now, and again
  // with the schema diagnostics once the download ends. The download's end is handled on this
  // thread, so the run cannot resume before its list is set here.
  suppress(*snapshot, found);
  pending->diagnostics =
      std::make_shared<const std::vector<lsp_types::Diagnostic>>(std::move(found));
  store_and_publish(run, *snapshot, pending->diagnostics);
}

void Backend::resume(const SchemaRunPtr& pending) {
  if (!is_latest_run(pending->snapshot->uri(), pending->run))
    return;
  auto schema_found = schema_step(pending);
  // Nothing new to say (no schema came of the wait): what was published stands.
  if (!schema_found || (schema_found->empty() && !pending->validated))
    return;
  // The stored list is suppressed already: only the new diagnostics are.
  suppress(*pending->snapshot, *schema_found);
  std::vector<lsp_types::Diagnostic> all = *pending->diagnostics;
  lsp_types::append_diagnostics(all, std::move(*schema_found));
  store_and_publish(pending->run, *pending->snapshot,
                    std::make_shared<const std::vector<lsp_types::Diagnostic>>(std::move(all)));
}

void Backend::finish(std::uint64_t run, const document_store::Snapshot& snapshot,
                     std::vector<lsp_types::Diagnostic> diagnostics) {
  suppress(snapshot, diagnostics);
  store_and_publish(
      run, snapshot,
      std::make_shared<const std::vector<lsp_types::Diagnostic>>(std::move(diagnostics)));
}

void Backend::store_and_publish(std::uint64_t run, const document_store::Snapshot& snapshot,
                                DiagnosticList diagnostics) {
  const std::string& uri = snapshot.uri();
  if (!is_latest_run(uri, run))
    return;
  // Stored first: the list it replaces is freed before the message is written, so a long list
  // is never held three times (old, new and as text).
  published_diagnostics_.run([&](auto& map) { map.insert_or_assign(uri, diagnostics); });
  client_.send_notification_text(publish_method, publish_message(uri, *diagnostics));
  lsp::release_free_pages_after(snapshot.text().size());
}

} // namespace server
