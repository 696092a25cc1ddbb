// "textDocument/codeAction": the quick fixes for the diagnostics the server published last and
// the rewrites at the start of the request's range, each a CodeAction carrying one edit.
#pragma once

#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"
#include "server/backend.hpp"

namespace server {

/// Only the document and the range are read: the request's context (its diagnostics, `only`
/// filter, trigger kind) plays no part.
struct CodeActionParams {
  std::string uri; ///< normalized
  lsp_types::Range range;
};

lsp::Decoded<CodeActionParams> decode_code_action(nlohmann::json params);

/// Null when the document is not open or no action applies; `formatEnable` is not consulted.
asio::awaitable<nlohmann::json> code_action(std::shared_ptr<Backend> backend,
                                            CodeActionParams params);

} // namespace server
