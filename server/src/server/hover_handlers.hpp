// The "textDocument/hover" request's handler: it gates on the `hover` setting, takes the stored
// snapshot and the cached schema, and hands them to `hover::hover_at`. Nothing here computes a
// hover.
#pragma once

#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"
#include "server/backend.hpp"
#include "server/params.hpp"

namespace server {

/// Null when `hover` is off, the document is not open or holds no loaded document, or no node
/// is under the position; else {"contents": {"kind": "markdown", "value": ...}} without a range.
/// Without a cached schema (none associated, or its download not finished) the text has no
/// schema section.
asio::awaitable<nlohmann::json> hover(std::shared_ptr<Backend> backend, HoverParams params);

} // namespace server
