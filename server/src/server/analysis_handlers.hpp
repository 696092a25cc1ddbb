// The handlers of the structural queries: textDocument/foldingRange, textDocument/selectionRange
// and textDocument/semanticTokens/full, with their params decoders. Each takes the stored
// snapshot of the document (null for a document that is not open), runs the query of
// `analysis::folding`, `analysis::selection` or `analysis::semantic_tokens` on it and turns the
// result into the protocol's answer. No lock is held while a query runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"
#include "server/backend.hpp"

namespace server {

/// The requests' params, as the protocol names them; each reads only what its handler uses.
struct FoldingRangeParams {
  std::string uri; ///< normalized
};

struct SemanticTokensParams {
  std::string uri; ///< normalized
};

struct SelectionRangeParams {
  std::string uri;                            ///< normalized
  std::vector<lsp_types::Position> positions; ///< in request order; may be empty
};

lsp::Decoded<FoldingRangeParams> decode_folding_range(nlohmann::json params);
lsp::Decoded<SemanticTokensParams> decode_semantic_tokens(nlohmann::json params);
/// "positions" must be a list of positions (0-based line and character in the agreed unit).
lsp::Decoded<SelectionRangeParams> decode_selection_range(nlohmann::json params);

/// FoldingRange[] cut to the first `maxItemsComputed` folds; null for a document that is not
/// open and for no folds.
asio::awaitable<nlohmann::json> folding_range(std::shared_ptr<Backend> backend,
                                              FoldingRangeParams params);

/// SelectionRange[], one per requested position in request order; null for a document that is
/// not open or holds no loaded document, and for a request without positions.
asio::awaitable<nlohmann::json> selection_range(std::shared_ptr<Backend> backend,
                                                SelectionRangeParams params);

/// `{"data":[...]}`: the protocol's SemanticTokens for `data`, as JSON text. O(numbers).
std::string semantic_tokens_json_text(const std::vector<std::uint32_t>& data);

/// SemanticTokens with "data" only, written as JSON text (see `lsp::jsonrpc::written_result`);
/// null for a document that is not open and for no tokens. A text that did not load still gets
/// its comment tokens.
asio::awaitable<nlohmann::json> semantic_tokens_full(std::shared_ptr<Backend> backend,
                                                     SemanticTokensParams params);

} // namespace server
