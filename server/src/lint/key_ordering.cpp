/*
 * Walks a document's mappings and warns about scalar keys that sort before an earlier key, leaving
 * the comparison to for_each_out_of_order_key and the wording to out_of_order_diagnostic.
 */
#include "lint/key_ordering.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"

namespace lint::key_ordering {

using yaml_parser::Node;

lsp_types::Diagnostic out_of_order_diagnostic(const Node& key, lsp_types::PositionCursor& cursor) {
  // The pointer is dereferenced unchecked, so the key must be a scalar; for_each_out_of_order_key
  // passes on no other kind.
  const auto& scalar = *key.get<Node::Scalar>();
  const std::string_view text = scalar.value;
  return lsp_types::make_diagnostic(
      cursor.range(scalar.loc), lsp_types::DiagnosticSeverity::Warning,
      std::string(lsp_types::codes::map_key_order),
      lsp_types::FixedOrOwnedText::interned({"Key '", text, "' is out of alphabetical order"}));
}

void check_yaml_ordering(const Node& node, std::vector<lsp_types::Diagnostic>& out,
                         std::size_t depth, const yaml_parser::LineIndex& index) {
  // Keys are met in text order: their positions are counted on from the previous one.
  lsp_types::PositionCursor cursor(index);
  walk_tree(node, depth, [&](const Node& visited, const auto& down) {
    const auto* mapping = visited.get<Node::Mapping>();
    if (mapping == nullptr) {
      // A sequence has no key order of its own, but mappings among its items still need checking.
      down.children(visited);
      return;
    }
    // Keys are compared with the largest so far, not their neighbour: in b, d, a, c both a and c
    // are reported against d.
    for_each_out_of_order_key(*mapping, [&](const Node& key) {
      lsp_types::add_diagnostic(out, out_of_order_diagnostic(key, cursor));
    });
    // Keys are not searched inside: only the values go on.
    for (const auto& entry : mapping->entries)
      down(entry.second);
  });
}

} // namespace lint::key_ordering
