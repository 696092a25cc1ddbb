// "textDocument/codeAction": the quick fixes for the diagnostics the server published last and
// the rewrites at the start of the request's range, each a CodeAction carrying one edit.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "editing/code_actions/code_actions.hpp"
#include "lsp/typed_methods.hpp"
#include "lsp_types/basic.hpp"
#include "server/backend.hpp"
#include "server/params.hpp"

namespace server {

/// The diagnostics of `published` whose lines overlap the lines of `range` (characters are not
/// compared; a line past the text's last stands for its last), placed in bytes of `index`'s text.
/// O(published) comparisons; only the kept ones are copied.
std::vector<editing::code_actions::PlacedDiagnostic>
diagnostics_on_lines(const yaml_parser::LineIndex& index,
                     std::span<const lsp_types::Diagnostic> published, lsp_types::Range range);

/// Null when the document is not open or no action applies; `formatEnable` is not consulted.
asio::awaitable<nlohmann::json> code_action(std::shared_ptr<Backend> backend,
                                            CodeActionParams params);

} // namespace server
