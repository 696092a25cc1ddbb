#include "server/code_action_handlers.hpp"

#include "editing/code_actions/code_actions.hpp"
#include "lsp_types/diagnostic.hpp"
#include "server/format_options.hpp"
#include "server/params.hpp"

namespace server {

namespace {

using nlohmann::json;

json to_json(const editing::code_actions::CodeAction& action) {
  json edits = json::array();
  for (const auto& edit : action.edits)
    edits.push_back({{"range", lsp_types::to_json(edit.range)}, {"newText", edit.new_text}});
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
  if (!snapshot)
    co_return nullptr;
  const auto published = backend->get_diagnostics(params.uri);
  const auto& diagnostics = published ? *published : std::vector<lsp_types::Diagnostic>{};
  // Code actions print with two spaces per level whatever the editor's tab size.
  const auto options = format_options(backend->settings(), *snapshot, 2);
  // The stored documents were loaded from this very text by the server's loader.
  const auto actions =
      editing::code_actions::code_actions(snapshot->documents(), snapshot->line_index(),
                                          params.range, diagnostics, params.uri, options);
  if (actions.empty())
    co_return nullptr;
  json out = json::array();
  for (const auto& action : actions)
    out.push_back(to_json(action));
  co_return out;
}

} // namespace server
