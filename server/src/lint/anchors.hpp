// The anchor and alias check: per document, aliases whose name no anchor of the same document
// defines ("unresolvedAlias"), then anchors that no alias of the same document names
// ("unusedAnchor", tagged Unnecessary). Anchors of other documents never resolve an alias.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "lint/lint_support.hpp"

#include "lsp_types/basic.hpp"
#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/node.hpp"

namespace lint::anchors {

/// One anchor or alias found in a tree. `name` is without "&" or "*". For an anchor `range`
/// covers the "&name" property as written (sigil included), not the node it stands on; for an
/// alias the alias node.
struct AnchorEntry {
  std::string name;
  lsp_types::Range range;
  friend bool operator==(const AnchorEntry&, const AnchorEntry&) = default;
};

/// The diagnostics of all `documents` of one text, per document in order: its unresolved
/// aliases ("Alias '<name>' has no matching anchor", Error; never shortened), then its unused
/// anchors ("Anchor '<name>' is never used", Warning, tag Unnecessary; shortened past 100 bytes),
/// each group in pre-order. Anchors and aliases more than 100 levels below a root are not seen.
std::vector<lsp_types::Diagnostic>
validate_unused_anchors(const std::vector<yaml_parser::Document>& documents);

/// Pre-order walk (a node before its children; each key before its value): appends every anchored
/// scalar, mapping or sequence to `anchors` and every alias node to `aliases`. `depth` is the
/// level of `node`; nothing more than 100 levels below a root is visited.
void collect_anchors_and_aliases(const yaml_parser::Node& node, std::vector<AnchorEntry>& anchors,
                                 std::vector<AnchorEntry>& aliases, std::size_t depth,
                                 const yaml_parser::LineIndex& index);

/// Whether `node` stands under an anchor (an alias never does).
bool is_anchored(const yaml_parser::Node& node);

/// Appends the diagnostics of one document as `validate_unused_anchors` does, from its anchored
/// nodes and its alias nodes, each list in pre-order.
void report_document(std::span<const Finding> anchored, std::span<const Finding> aliases,
                     const yaml_parser::LineIndex& index, std::vector<lsp_types::Diagnostic>& out);

} // namespace lint::anchors
