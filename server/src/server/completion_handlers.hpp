// The "textDocument/completion" request: gate, stored snapshot, associated schema, then
// `completion::complete_at`; the items as a plain array of CompletionItem, null when there are
// none.
#pragma once

#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "completion/item.hpp"
#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"
#include "server/backend.hpp"
#include "server/params.hpp"

namespace server {

/// Null when the `completion` setting is false, the document is not open or nothing applies;
/// otherwise the items. Without a cached schema (no association, or its download has not
/// finished or failed) only the document's own candidates are offered; nothing is fetched.
asio::awaitable<nlohmann::json> completion(std::shared_ptr<Backend> backend,
                                           CompletionParams params);

/// One item as the protocol's CompletionItem (absent fields left out), without its edit.
nlohmann::json to_json(const completion::CompletionItem& item);

/// Adds the item's edit to its protocol form `out` as `textEdit` (in the editor positions of
/// `index`, in place of `insertText`), unless the edit only inserts the item's own text at the
/// cursor, which an editor does without one.
void add_text_edit(nlohmann::json& out, const completion::CompletionItem& item,
                   const yaml_parser::LineIndex& index);

} // namespace server
