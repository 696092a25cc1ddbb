#include "server/methods.hpp"

#include "lsp/typed_methods.hpp"
#include "server/analysis_handlers.hpp"
#include "server/capabilities.hpp"

namespace server {

lsp::MethodTable make_method_table(std::shared_ptr<Backend> backend) {
  lsp::MethodTable t;
  lsp::add_notification(t, "initialized", [backend] { return backend->initialized(); });
  lsp::add_request(t, "shutdown", [backend] { return backend->shutdown(); });

  lsp::add_notification(t, "textDocument/didOpen", decode_did_open,
                        [backend](DidOpenParams p) { return backend->did_open(std::move(p)); });
  lsp::add_notification(t, "textDocument/didChange", decode_did_change,
                        [backend](DidChangeParams p) { return backend->did_change(std::move(p)); });
  lsp::add_notification(t, "textDocument/didClose", decode_did_close,
                        [backend](DidCloseParams p) { return backend->did_close(std::move(p)); });
  lsp::add_notification(t, "workspace/didChangeConfiguration", decode_did_change_configuration,
                        [backend](DidChangeConfigurationParams p) {
                          return backend->did_change_configuration(std::move(p));
                        });
  lsp::add_notification(t, "workspace/didChangeWatchedFiles", decode_did_change_watched_files,
                        [backend](DidChangeWatchedFilesParams p) {
                          return backend->did_change_watched_files(std::move(p));
                        });

  // Folding, selection ranges and semantic tokens.
  lsp::add_request(
      t, "textDocument/foldingRange", decode_folding_range,
      [backend](FoldingRangeParams p) { return folding_range(backend, std::move(p)); });
  lsp::add_request(
      t, "textDocument/selectionRange", decode_selection_range,
      [backend](SelectionRangeParams p) { return selection_range(backend, std::move(p)); });
  lsp::add_request(
      t, "textDocument/semanticTokens/full", decode_semantic_tokens,
      [backend](SemanticTokensParams p) { return semantic_tokens_full(backend, std::move(p)); });

  // Last: what `initialize` announces is what the table routes by now.
  auto capabilities = std::make_shared<const nlohmann::json>(capabilities_of(t));
  lsp::add_request(t, "initialize", decode_initialize, [backend, capabilities](InitializeParams p) {
    return backend->initialize(std::move(p), *capabilities);
  });
  return t;
}

} // namespace server
