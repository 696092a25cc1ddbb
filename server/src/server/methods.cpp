/*
 * Builds the dispatch table in one pass. A typed entry joins a method name, a decoder and a small
 * lambda that passes the decoded params on and returns the handler's awaitable without awaiting
 * it. The lambdas share one Backend through their captured pointer, so requests and notifications
 * work on the same state. The order of the feature entries carries no meaning, but `initialize`
 * has to follow them because its answer is derived from the filled table.
 */
#include "server/methods.hpp"

#include "lsp/typed_methods.hpp"
#include "server/analysis_handlers.hpp"
#include "server/capabilities.hpp"
#include "server/code_action_handlers.hpp"
#include "server/completion_handlers.hpp"
#include "server/decorator_handlers.hpp"
#include "server/formatting_handlers.hpp"
#include "server/hover_handlers.hpp"
#include "server/navigation_handlers.hpp"
#include "server/on_type_handlers.hpp"

namespace server {

lsp::MethodTable make_method_table(std::shared_ptr<Backend> backend) {
  lsp::MethodTable t;
  // No decoder for these two, as their handlers take no params. Backend's member coroutines keep
  // only `this`, not a share of the pointer, so the lambda's captured copy has to live until they
  // finish; free handlers such as `hover` take the pointer by value and hold their own share.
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
  // The method name has to match the one `register_watchers` sends in lifecycle.cpp. The route is
  // there whether or not that registration is made, so a client that watches files on its own
  // terms is served too.
  lsp::add_notification(t, "workspace/didChangeWatchedFiles", decode_did_change_watched_files,
                        [backend](DidChangeWatchedFilesParams p) {
                          return backend->did_change_watched_files(std::move(p));
                        });

  // Decorators: links, color swatches with their presentations, the schema code lens.
  lsp::add_request(t, "textDocument/documentLink", decode_document,
                   [backend](DecoratorParams p) { return document_link(backend, std::move(p)); });
  // `decode_document` serves several methods whose lambdas name different params types, so its
  // result has to stay acceptable to each of them when one of those types changes.
  lsp::add_request(t, "textDocument/documentColor", decode_document,
                   [backend](DecoratorParams p) { return document_color(backend, std::move(p)); });
  lsp::add_request(t, "textDocument/colorPresentation", decode_color_presentation,
                   [backend](ColorPresentationParams p) { return color_presentation(backend, p); });
  lsp::add_request(t, "textDocument/codeLens", decode_document,
                   [backend](DecoratorParams p) { return code_lens(backend, std::move(p)); });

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
  // Hover.
  lsp::add_request(t, "textDocument/hover", decode_document_position,
                   [backend](HoverParams p) { return hover(backend, std::move(p)); });
  // Completion.
  lsp::add_request(t, "textDocument/completion", decode_document_position,
                   [backend](CompletionParams p) { return completion(backend, std::move(p)); });
  // Anchor navigation and rename, and the document outline.
  lsp::add_request(
      t, "textDocument/definition", decode_document_position,
      [backend](AnchorPositionParams p) { return goto_definition(backend, std::move(p)); });
  lsp::add_request(t, "textDocument/references", decode_references,
                   [backend](ReferencesParams p) { return references(backend, std::move(p)); });
  // Answers the range of the name under the cursor, or null when there is none; it changes
  // nothing, and `rename` does its own lookup again from the position it is given.
  lsp::add_request(
      t, "textDocument/prepareRename", decode_document_position,
      [backend](AnchorPositionParams p) { return prepare_rename(backend, std::move(p)); });
  // Rename answers an error when the new name cannot be used, so it takes its raw params.
  t.on_request("textDocument/rename", lsp::Params::required,
               [backend](nlohmann::json p) { return rename(backend, std::move(p)); });
  // The handler returns `lsp::Result` instead of a JSON value, which lets a long outline travel as
  // text already written.
  lsp::add_request(
      t, "textDocument/documentSymbol", decode_document,
      [backend](DocumentSymbolParams p) { return document_symbol(backend, std::move(p)); });
  // Folding, selection ranges and semantic tokens.
  lsp::add_request(
      t, "textDocument/foldingRange", decode_document,
      [backend](FoldingRangeParams p) { return folding_range(backend, std::move(p)); });
  lsp::add_request(
      t, "textDocument/selectionRange", decode_selection_range,
      [backend](SelectionRangeParams p) { return selection_range(backend, std::move(p)); });
  lsp::add_request(
      t, "textDocument/semanticTokens/full", decode_document,
      [backend](SemanticTokensParams p) { return semantic_tokens_full(backend, std::move(p)); });

  // Code actions: quick fixes for the published diagnostics and rewrites at the cursor.
  lsp::add_request(t, "textDocument/codeAction", decode_code_action,
                   [backend](CodeActionParams p) { return code_action(backend, std::move(p)); });

  // Last: what `initialize` announces is what the table routes by now.
  auto capabilities = std::make_shared<const nlohmann::json>(capabilities_of(t));
  // Whatever is registered after the capabilities were taken is routed but not announced. The
  // handler shares ownership of that JSON because `Backend::initialize` is a coroutine taking it
  // by reference, so it must stay alive until the answer is built. `initialize` adds the position
  // encoding to a copy, which leaves the shared value unchanged.
  lsp::add_request(t, "initialize", decode_initialize, [backend, capabilities](InitializeParams p) {
    return backend->initialize(std::move(p), *capabilities);
  });
  return t;
}

} // namespace server
