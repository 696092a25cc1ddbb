/*
 * Builds the `ServerCapabilities` record by filtering a fixed list of providers through the method
 * table. `providers` pairs a request with the member that announces it and that member's value;
 * `capabilities_of` keeps the rows whose request the table finds. Text sync stands outside the
 * list because it depends on two notifications together.
 */
#include "server/capabilities.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

#include "analysis/semantic_tokens/legend.hpp"

namespace server {

namespace {

struct Provider {
  std::string_view method; ///< the request (or, for text sync, notification) that serves it
  const char* member;      ///< the ServerCapabilities member announcing it
  nlohmann::json value;
};

// Built afresh and returned by value, so the caller owns the rows and may move their values out.
std::vector<Provider> providers() {
  using nlohmann::json;
  // Tells the editor that items come complete in the first answer, with no resolve request to
  // follow.
  const json no_resolve = {{"resolveProvider", false}};
  return {
      {"textDocument/selectionRange", "selectionRangeProvider", true},
      {"textDocument/hover", "hoverProvider", true},
      {"textDocument/completion", "completionProvider", no_resolve},
      {"textDocument/definition", "definitionProvider", true},
      {"textDocument/references", "referencesProvider", true},
      {"textDocument/documentSymbol", "documentSymbolProvider", true},
      {"textDocument/codeAction", "codeActionProvider", true},
      {"textDocument/codeLens", "codeLensProvider", no_resolve},
      {"textDocument/formatting", "documentFormattingProvider", true},
      {"textDocument/rangeFormatting", "documentRangeFormattingProvider", true},
      {"textDocument/onTypeFormatting",
       "documentOnTypeFormattingProvider",
       {{"firstTriggerCharacter", "\n"}}},
      {"textDocument/rename", "renameProvider", {{"prepareProvider", true}}},
      {"textDocument/documentLink", "documentLinkProvider", no_resolve},
      {"textDocument/documentColor", "colorProvider", true},
      {"textDocument/foldingRange", "foldingRangeProvider", true},
      {"textDocument/semanticTokens/full",
       "semanticTokensProvider",
       {{"legend", analysis::semantic_tokens::to_json(analysis::semantic_tokens::legend())},
        {"full", true}}},
  };
}

} // namespace

nlohmann::json capabilities_of(const lsp::MethodTable& table) {
  // Starts as an object, so a table that routes none of these methods gives `{}` and not null.
  // With only "textDocument/hover" routed the result is `{"hoverProvider": true}`.
  nlohmann::json out = nlohmann::json::object();
  if (table.find_notification("textDocument/didOpen") &&
      table.find_notification("textDocument/didChange"))
    out["textDocumentSync"] = 1; // the whole text with every change
  for (auto& provider : providers())
    if (table.find_request(provider.method))
      out[provider.member] = std::move(provider.value);
  return out;
}

} // namespace server
