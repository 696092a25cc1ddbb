// The handlers of anchor navigation (definition, references, prepare rename, rename) and of the
// document outline: each takes the stored snapshot, calls its query outside every lock and turns
// the answer into the protocol's JSON. Nothing to answer is null.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "analysis/symbols/symbols.hpp"
#include "lsp/answer.hpp"
#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"
#include "server/backend.hpp"
#include "server/params.hpp"

namespace server {

/// One Location (never an array), or null.
asio::awaitable<nlohmann::json> goto_definition(std::shared_ptr<Backend> backend,
                                                AnchorPositionParams params);
/// An array of Location, or null when empty.
asio::awaitable<nlohmann::json> references(std::shared_ptr<Backend> backend,
                                           ReferencesParams params);
/// A bare Range (the name without its sigil), or null.
asio::awaitable<nlohmann::json> prepare_rename(std::shared_ptr<Backend> backend,
                                               AnchorPositionParams params);
/// textDocument/rename from its raw params (decoded here, since it may answer an error): a
/// WorkspaceEdit with its `changes` map; null when the cursor is on no anchor or alias; the
/// error RequestFailed (-32803) saying why when the new name cannot be used.
asio::awaitable<lsp::Reply> rename(std::shared_ptr<Backend> backend, nlohmann::json params);
/// Hierarchical DocumentSymbols, at most `maxItemsComputed` of them at all levels together,
/// written as JSON text (`symbols_json_text`); null when empty.
asio::awaitable<lsp::Result> document_symbol(std::shared_ptr<Backend> backend,
                                             DocumentSymbolParams params);

/// The JSON text of an outline's answer: the array of its top-level symbols, children nested,
/// their spans in editor positions of `index` (the index of the text the outline was made from).
/// Valid by construction: names and details go through the JSON writer's string escaping.
lsp::JsonText symbols_json_text(const analysis::symbols::Outline& outline,
                                const yaml_parser::LineIndex& index);

} // namespace server
