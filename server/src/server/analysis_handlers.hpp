// The handlers of the structural queries: textDocument/foldingRange, textDocument/selectionRange
// and textDocument/semanticTokens/full. Each takes the stored snapshot of the document (null for a
// document that is not open), runs the query of `analysis::folding`, `analysis::selection` or
// `analysis::semantic_tokens` on it and turns the result into the protocol's answer. No lock is
// held while a query runs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "lsp/answer.hpp"
#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"
#include "server/backend.hpp"
#include "server/params.hpp"
#include "yaml_parser/pos.hpp"

namespace server {

/// The editor's chain for one requested position, innermost first, never empty: `chain` (from
/// `analysis::selection::selection_chain` at the offset of `position`) in editor positions of
/// `index`. A position has no exact offset when it lies past its line's end or between the
/// halves of a UTF-16 pair, so a range is kept only when it holds the position as the editor
/// sent it, and the range kept before it, and differs from it; when none is left, the empty
/// range at the position alone. O(chain x log lines).
std::vector<lsp_types::Range> selection_ranges(const yaml_parser::LineIndex& index,
                                               lsp_types::Position position,
                                               std::span<const yaml_parser::Span> chain);

/// FoldingRange[] cut to the first `maxItemsComputed` folds; null for a document that is not
/// open and for no folds.
asio::awaitable<nlohmann::json> folding_range(std::shared_ptr<Backend> backend,
                                              FoldingRangeParams params);

/// SelectionRange[] for `positions` of `snapshot`'s text, one per position in their order, written
/// as JSON text. O(positions x depth x log children).
lsp::JsonText selection_json_text(const document_store::Snapshot& snapshot,
                                  std::span<const lsp_types::Position> positions);

/// SelectionRange[], one per requested position in request order; null for a document that is
/// not open or holds no loaded document, and for a request without positions. Worked out on the
/// pool for a large text or many positions.
asio::awaitable<lsp::Result> selection_range(std::shared_ptr<Backend> backend,
                                             SelectionRangeParams params);

/// `{"data":[...]}`: the protocol's SemanticTokens for `data`, as JSON text, which holds numbers
/// only and so is valid by construction. O(numbers).
lsp::JsonText semantic_tokens_json_text(const std::vector<std::uint32_t>& data);

/// SemanticTokens with "data" only, written as JSON text (`semantic_tokens_json_text`); null for
/// a document that is not open and for no tokens. A text that did not load still gets its
/// comment tokens.
asio::awaitable<lsp::Result> semantic_tokens_full(std::shared_ptr<Backend> backend,
                                                  SemanticTokensParams params);

} // namespace server
