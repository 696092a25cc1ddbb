#include "server/code_action_handlers.hpp"

#include "editing/code_actions/code_actions.hpp"
#include "lsp_types/diagnostic.hpp"
#include "lsp_types/position.hpp"
#include "server/format_options.hpp"
#include "server/params.hpp"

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

lsp::Decoded<CodeActionParams> decode_code_action(json params) {
  if (!params.is_object())
    return yaml_parser::unexpected(lsp::DecodeError{"params must be an object"});
  auto uri = text_document_uri(params);
  if (!uri)
    return yaml_parser::unexpected(uri.error());
  auto range = params.find("range");
  auto parsed = range == params.end() ? std::nullopt : lsp_types::range_from_json(*range);
  if (!parsed)
    return yaml_parser::unexpected(lsp::DecodeError{"missing or invalid `range`"});
  return CodeActionParams{std::move(*uri), *parsed};
}

asio::awaitable<json> code_action(std::shared_ptr<Backend> backend, CodeActionParams params) {
  auto waiting = backend->ready_snapshot(params.uri);
  auto snapshot = co_await std::move(waiting);
  // A range that starts below the text's last line names no line of it.
  if (!snapshot || params.range.start.line >= snapshot->line_index().line_count())
    co_return nullptr;
  const auto& index = snapshot->line_index();
  const auto byte_span = [&](const lsp_types::Range& range) {
    return yaml_parser::Span{lsp_types::offset_of(index, range.start),
                             lsp_types::offset_of(index, range.end)};
  };
  std::vector<editing::code_actions::PlacedDiagnostic> diagnostics;
  if (const auto published = backend->get_diagnostics(params.uri)) {
    diagnostics.reserve(published->size());
    for (const auto& diagnostic : *published)
      diagnostics.push_back({diagnostic, byte_span(diagnostic.range)});
  }
  // Code actions print with two spaces per level whatever the editor's tab size.
  const auto options = format_options(backend->settings(), *snapshot, 2);
  // The stored documents were loaded from this very text by the server's loader.
  const auto actions = editing::code_actions::code_actions(
      snapshot->documents(), index, byte_span(params.range), diagnostics, params.uri, options);
  if (actions.empty())
    co_return nullptr;
  json out = json::array();
  for (const auto& action : actions)
    out.push_back(to_json(index, action));
  co_return out;
}

} // namespace server
