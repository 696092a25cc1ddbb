// The flow-style check: every non-empty flow mapping ("flowMap") and flow sequence ("flowSeq"),
// nested ones after their parent. Empty flow collections ({} and []) are not reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/node.hpp"

namespace lint::flow_style {

/// Pre-order walk of `node` and everything up to 100 levels below it (`depth` is the level of
/// `node`, 0 for a document root), appending one diagnostic with `severity` (LSP number, 1 or 2)
/// per non-empty flow collection.
void collect_flow_style_diagnostics(const yaml_parser::Node& node,
                                    std::vector<lsp_types::Diagnostic>& out, std::uint32_t severity,
                                    std::size_t depth, const yaml_parser::LineIndex& index);

/// Whether `node` is a collection the check reports (flow style, not empty).
bool is_reported(const yaml_parser::Node& node);

/// The diagnostic of `node`, a collection the check reports, positioned through `cursor`.
lsp_types::Diagnostic collection_diagnostic(const yaml_parser::Node& node, std::uint32_t severity,
                                            lsp_types::PositionCursor& cursor);

/// A diagnostic over the byte range [`start`, `end`) whose end character is one past the end's
/// column (the collection's closing bracket included, as editors expect). `message` is a fixed
/// text of the program: the diagnostic refers to it instead of copying it.
lsp_types::Diagnostic flow_diagnostic(std::string_view code, std::string_view message,
                                      std::uint32_t severity, std::uint32_t start,
                                      std::uint32_t end, const yaml_parser::LineIndex& index);

} // namespace lint::flow_style
