#include "server/code_action_handlers.hpp"

#include "editing/code_actions/code_actions.hpp"
#include "lsp_types/diagnostic.hpp"
#include "lsp_types/position.hpp"
#include "server/params.hpp"
#include "server/request_format_options.hpp"

namespace server {

namespace {

using nlohmann::json;

json to_json(const yaml_parser::LineIndex& index, const editing::code_actions::CodeAction& action) {
  json edits = json::array();
  for (const auto& edit : action.edits)
    edits.push_back({{"range", lsp_types::to_json(lsp_types::range_of(index, edit.span))},
                     {"newText", edit.new_text}});
  json out{{"title", action.title}, {"kind", action.kind}};
  if (action.diagnostics)
    out["diagnostics"] = lsp_types::to_json(*action.diagnostics);
  out["edit"] = json{{"changes", json{{action.uri, std::move(edits)}}}};
  return out;
}

} // namespace

std::vector<editing::code_actions::PlacedDiagnostic>
diagnostics_on_lines(const yaml_parser::LineIndex& index,
                     std::span<const lsp_types::Diagnostic> published, lsp_types::Range range) {
  // A position past the last line stands for the text's end, on its last line: lines are
  // compared as the fixes will compare the bytes of the ranges.
  const std::uint32_t last = index.line_count() - 1;
  const auto line = [last](std::uint32_t l) { return std::min(l, last); };
  std::vector<editing::code_actions::PlacedDiagnostic> out;
  for (const auto& diagnostic : published) {
    if (line(diagnostic.range.start.line) > line(range.end.line) ||
        line(diagnostic.range.end.line) < line(range.start.line))
      continue;
    out.push_back({diagnostic,
                   {lsp_types::offset_of(index, diagnostic.range.start),
                    lsp_types::offset_of(index, diagnostic.range.end)}});
  }
  return out;
}

asio::awaitable<json> code_action(std::shared_ptr<Backend> backend, CodeActionParams params) {
  auto waiting = backend->ready_snapshot(params.uri);
  auto snapshot = co_await std::move(waiting);
  // A range that starts below the text's last line names no line of it.
  if (!snapshot || params.range.start.line >= snapshot->line_index().line_count())
    co_return nullptr;
  // The published list is immutable and shared, like the snapshot.
  auto published = backend->get_diagnostics(params.uri);
  // Code actions print with two spaces per level whatever the editor's tab size.
  auto options = request_format_options(backend->settings(), *snapshot, 2);
  // Each action offered is checked against the whole text (its result loaded and compared): on
  // the pool for a large text, the answer included.
  auto acting = backend->pure_work().run(
      snapshot->text().size(),
      [snapshot, published = std::move(published), options = std::move(options),
       uri = std::move(params.uri), range = params.range]() -> json {
        const auto& index = snapshot->line_index();
        // Only the diagnostics on the request's lines can be fixed by it: a large text may have
        // hundreds of thousands, and the others are never copied.
        std::vector<editing::code_actions::PlacedDiagnostic> diagnostics;
        if (published)
          diagnostics = diagnostics_on_lines(index, *published, range);
        const yaml_parser::Span bytes{lsp_types::offset_of(index, range.start),
                                      lsp_types::offset_of(index, range.end)};
        // The stored documents were loaded from this very text by the server's loader.
        const auto actions = editing::code_actions::code_actions(snapshot->documents(), index,
                                                                 bytes, diagnostics, uri, options);
        if (actions.empty())
          return nullptr;
        json out = json::array();
        for (const auto& action : actions)
          out.push_back(to_json(index, action));
        return out;
      });
  json out = co_await std::move(acting);
  co_return out;
}

} // namespace server
