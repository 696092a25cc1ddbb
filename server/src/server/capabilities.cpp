// What the server announces to `initialize`: exactly these members, nothing more (no
// "positionEncoding": characters are Unicode scalar values and nothing is negotiated).
#include "server/backend.hpp"

#include "analysis/semantic_tokens/legend.hpp"

namespace server {

nlohmann::json Backend::capabilities() {
  using nlohmann::json;
  json no_resolve = {{"resolveProvider", false}};
  return json{
      {"textDocumentSync", 1}, // the whole text with every change
      {"selectionRangeProvider", true},
      {"hoverProvider", true},
      {"completionProvider", no_resolve},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentSymbolProvider", true},
      {"codeActionProvider", true},
      {"codeLensProvider", no_resolve},
      {"documentFormattingProvider", true},
      {"documentRangeFormattingProvider", true},
      {"documentOnTypeFormattingProvider", {{"firstTriggerCharacter", "\n"}}},
      {"renameProvider", {{"prepareProvider", true}}},
      {"documentLinkProvider", no_resolve},
      {"colorProvider", true},
      {"foldingRangeProvider", true},
      {"semanticTokensProvider",
       {{"legend", analysis::semantic_tokens::to_json(analysis::semantic_tokens::legend())},
        {"full", true}}},
  };
}

} // namespace server
