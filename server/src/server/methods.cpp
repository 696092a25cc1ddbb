#include "server/methods.hpp"

#include "lsp/typed_methods.hpp"
#include "server/capabilities.hpp"
#include "server/code_action_handlers.hpp"
#include "server/formatting_handlers.hpp"
#include "server/on_type_handlers.hpp"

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

  // Editing: the indentation Enter gives the new line.
  lsp::add_request(
      t, "textDocument/onTypeFormatting", decode_on_type_formatting,
      [backend](OnTypeFormattingParams p) { return on_type_formatting(backend, std::move(p)); });
  // Formatting: the whole document, or the lines of a range, from the formatted whole text.
  lsp::add_request(t, "textDocument/formatting", decode_formatting,
                   [backend](FormattingParams p) { return formatting(backend, std::move(p)); });
  lsp::add_request(
      t, "textDocument/rangeFormatting", decode_range_formatting,
      [backend](RangeFormattingParams p) { return range_formatting(backend, std::move(p)); });

  // Code actions: quick fixes for the published diagnostics and rewrites at the cursor.
  lsp::add_request(t, "textDocument/codeAction", decode_code_action,
                   [backend](CodeActionParams p) { return code_action(backend, std::move(p)); });

  // Last: what `initialize` announces is what the table routes by now.
  auto capabilities = std::make_shared<const nlohmann::json>(capabilities_of(t));
  lsp::add_request(t, "initialize", decode_initialize, [backend, capabilities](InitializeParams p) {
    return backend->initialize(std::move(p), *capabilities);
  });
  return t;
}

} // namespace server
