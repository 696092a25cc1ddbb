/*
 * Finds flow mappings and sequences that hold something and builds a diagnostic over each one's
 * span. The walk asks is_reported about each node and hands those that pass to
 * collection_diagnostic, which picks code and message by node type. That path and flow_diagnostic,
 * which starts from byte offsets, both end in flow_diagnostic_at, so the end column is widened in
 * one place and callers must pass ranges not yet widened.
 */
#include "lint/flow_style.hpp"

#include <limits>
#include <string>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"

namespace lint::flow_style {

namespace {

using yaml_parser::CollectionStyle;
using yaml_parser::Node;

// The diagnostic of a flow collection whose ends are at `range`: the end column takes in the
// closing bracket.
lsp_types::Diagnostic flow_diagnostic_at(std::string_view code, std::string_view message,
                                         std::uint32_t severity, lsp_types::Range range) {
  // An end character of 5 becomes 6; at the largest 32-bit value the step is skipped, since it
  // would wrap to 0 and put the end before the start.
  if (range.end.character < std::numeric_limits<std::uint32_t>::max())
    ++range.end.character;
  return lsp_types::make_diagnostic(range, severity_of(severity), std::string(code),
                                    lsp_types::FixedOrOwnedText::fixed(message));
}

} // namespace

lsp_types::Diagnostic flow_diagnostic(std::string_view code, std::string_view message,
                                      std::uint32_t severity, std::uint32_t start,
                                      std::uint32_t end, const yaml_parser::LineIndex& index) {
  // Each offset is looked up in the index on its own, with no cursor carried between calls.
  return flow_diagnostic_at(
      code, message, severity,
      lsp_types::Range{lsp_types::position_at(index, start), lsp_types::position_at(index, end)});
}

bool is_reported(const Node& node) {
  // For {a: []} the mapping is reported and the empty sequence inside is not.
  if (const auto* mapping = node.get<Node::Mapping>())
    return mapping->style == CollectionStyle::Flow && !mapping->entries.empty();
  if (const auto* sequence = node.get<Node::Sequence>())
    return sequence->style == CollectionStyle::Flow && !sequence->items.empty();
  return false;
}

lsp_types::Diagnostic collection_diagnostic(const Node& node, std::uint32_t severity,
                                            lsp_types::PositionCursor& cursor) {
  if (const auto* mapping = node.get<Node::Mapping>())
    return flow_diagnostic_at(lsp_types::codes::flow_map,
                              "Flow mapping style: use block style instead", severity,
                              cursor.range(mapping->loc));
  // Whatever is not a mapping is described as a sequence, so the node must already have passed
  // is_reported.
  return flow_diagnostic_at(lsp_types::codes::flow_seq,
                            "Flow sequence style: use block style instead", severity,
                            cursor.range(node.loc()));
}

void collect_flow_style_diagnostics(const Node& node, std::vector<lsp_types::Diagnostic>& out,
                                    std::uint32_t severity, std::size_t depth,
                                    const yaml_parser::LineIndex& index) {
  // Collections are met in text order: their positions are counted on from the previous one.
  lsp_types::PositionCursor cursor(index);
  walk_tree(node, depth, [&](const Node& visited, const auto& down) {
    if (is_reported(visited))
      lsp_types::add_diagnostic(out, collection_diagnostic(visited, severity, cursor));
    // Children are visited whether or not the parent was reported: [[1], []] gives two
    // diagnostics, for the outer sequence and for [1].
    down.children(visited);
  });
}

} // namespace lint::flow_style
