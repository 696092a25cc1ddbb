// One diagnostics run for one text: parse, the server's own checks, suppression, store, publish.
// Each step appends to one list, so the published order is the step order.
#include "server/backend.hpp"

#include "parser/parse_yaml.hpp"
#include "validation/suppression/suppression.hpp"

namespace server {

std::uint64_t Backend::begin_run(const std::string& uri) {
  return run_sequence_.with([&](auto& map) { return ++map[uri]; }).value_or(0);
}

bool Backend::is_latest_run(const std::string& uri, std::uint64_t run) {
  return run_sequence_
      .with([&](auto& map) {
        auto it = map.find(uri);
        return it != map.end() && it->second == run;
      })
      .value_or(true);
}

void Backend::publish(const std::string& uri,
                      const std::vector<lsp_types::Diagnostic>& diagnostics) {
  // Never a "version": the diagnostics belong to whatever text the editor has.
  client_.send_notification("textDocument/publishDiagnostics",
                            {{"uri", uri}, {"diagnostics", lsp_types::to_json(diagnostics)}});
}

asio::awaitable<void> Backend::parse_and_publish(std::string uri, std::string text) {
  const auto run = begin_run(uri);

  if (!get_validate()) {
    if (!is_latest_run(uri, run))
      co_return;
    published_diagnostics_.run([&](auto& map) { map.insert_or_assign(uri, std::vector<lsp_types::Diagnostic>{}); });
    publish(uri, {});
    co_return;
  }

  auto parsed = parser::parse_yaml(text);
  std::vector<lsp_types::Diagnostic> diagnostics = std::move(parsed.diagnostics);

  auto suppression = validation::suppression::build_suppression_map(text);
  std::erase_if(diagnostics, [&](const lsp_types::Diagnostic& d) {
    return suppression.is_suppressed(d.range.start.line, d.code_text());
  });

  if (!is_latest_run(uri, run))
    co_return;
  published_diagnostics_.run([&](auto& map) { map.insert_or_assign(uri, diagnostics); });
  publish(uri, diagnostics);
}

} // namespace server
