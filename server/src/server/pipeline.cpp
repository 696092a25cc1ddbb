// One diagnostics run for one snapshot: syntax, the server's own checks, the schema step
// (schema_step.cpp), suppression, store, publish. Each step appends to one list, so the
// published order is the step order. (Awaitables are made before they are awaited: g++ 12
// mishandles temporaries inside a co_await operand.)
#include "server/backend.hpp"

#include "lint/lint.hpp"
#include "lsp_types/diagnostic_text.hpp"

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

std::string Backend::publish_params(const std::string& uri,
                                    const std::vector<lsp_types::Diagnostic>& diagnostics) {
  // Never a "version": the diagnostics belong to whatever text the editor has. Written as text
  // directly: an edit can publish thousands of diagnostics.
  std::string params = "{\"diagnostics\":";
  params += lsp_types::diagnostics_json_text(diagnostics);
  params += ",\"uri\":";
  lsp_types::append_json_string(params, uri);
  params += '}';
  return params;
}

void Backend::publish(const std::string& uri,
                      const std::vector<lsp_types::Diagnostic>& diagnostics) {
  client_.send_notification_text("textDocument/publishDiagnostics",
                                 publish_params(uri, diagnostics));
}

asio::awaitable<void> Backend::run_diagnostics(document_store::SharedSnapshot snapshot) {
  const std::string& uri = snapshot->uri();
  const auto run = begin_run(uri);
  const Settings current = settings();

  std::vector<lsp_types::Diagnostic> diagnostics;
  if (current.effective_validate()) {
    diagnostics = snapshot->syntax_diagnostics();
    const YamlVersion version = yaml_version_for(snapshot->modelines().yaml_version, current);
    lsp_types::append_diagnostics(diagnostics,
                                  lint::lint(*snapshot, lint_options(*snapshot, current, version)));

    // The schema step runs also for a text that failed to load: its "$schema=" comment still
    // sets or removes the association, and the schema is still fetched, with nothing to
    // validate.
    auto schema_step = schema_diagnostics(*snapshot, current, version);
    auto schema_found = co_await std::move(schema_step);
    lsp_types::append_diagnostics(diagnostics, std::move(schema_found));

    const auto& suppression = snapshot->suppression();
    std::erase_if(diagnostics, [&](const lsp_types::Diagnostic& d) {
      return suppression.is_suppressed(d.range.start.line, d.code_text());
    });
  }

  if (!is_latest_run(uri, run))
    co_return;
  // The message is written before the list moves into the store: no copy of the list is made.
  auto message = publish_params(uri, diagnostics);
  published_diagnostics_.run([&](auto& map) { map.insert_or_assign(uri, std::move(diagnostics)); });
  client_.send_notification_text("textDocument/publishDiagnostics", std::move(message));
}

} // namespace server
