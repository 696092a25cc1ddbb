/*
 * Matches aliases to anchors by name within one document. A tree walk gathers the anchored nodes
 * and the alias nodes, then the report compares the two lists through sets of names: first each
 * alias against the defined names, then each anchor against the names that were used. A separate
 * collector runs the same kind of walk but returns names with ranges instead of diagnostics.
 */
#include "lint/anchors.hpp"

#include <string_view>
#include <unordered_set>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"

namespace lint::anchors {

namespace {

using yaml_parser::Node;

// Null both when the node has no metadata and when its metadata holds no anchor. The pointer
// refers to the string inside the node, which lets the report key its sets by view without copying
// names.
const std::string* anchor_of(const Node& node) {
  const auto* meta = node.meta();
  if (meta == nullptr)
    return nullptr;
  const auto& anchor = meta->anchor;
  return anchor ? &*anchor : nullptr;
}

// The "&name" text alone: the unused-anchor diagnostic is tagged Unnecessary and editors grey
// out what it covers, which must not be the value the anchor stands on.
yaml_parser::Span anchor_span(const Node& node) {
  const auto* meta = node.meta();
  // Without a recorded anchor location the range falls back to the whole node.
  return meta != nullptr && meta->anchor_loc ? *meta->anchor_loc : node.loc();
}

} // namespace

void collect_anchors_and_aliases(const Node& node, std::vector<AnchorEntry>& anchors,
                                 std::vector<AnchorEntry>& aliases, std::size_t depth,
                                 const yaml_parser::LineIndex& index) {
  walk_tree(node, depth, [&](const Node& visited, const auto& down) {
    if (const auto* alias = visited.get<Node::Alias>()) {
      aliases.push_back(AnchorEntry{std::string(std::string_view(alias->name)),
                                    lsp_types::range_of(index, alias->loc)});
      return;
    }
    if (const std::string* anchor = anchor_of(visited))
      anchors.push_back(AnchorEntry{*anchor, lsp_types::range_of(index, anchor_span(visited))});
    // Descending only after the node is recorded is what makes the lists pre-order.
    down.children(visited);
  });
}

bool is_anchored(const Node& node) { return anchor_of(node) != nullptr; }

// Expects every node in `anchored` to carry an anchor and every node in `aliases` to be an alias,
// since both are dereferenced unchecked. The nodes must stay alive during the call because the
// sets hold views of their names.
void report_document(std::span<const Finding> anchored, std::span<const Finding> aliases,
                     const yaml_parser::LineIndex& index, std::vector<lsp_types::Diagnostic>& out) {
  if (anchored.empty() && aliases.empty())
    return;
  // Filled completely before any alias is looked at, so position plays no part: an alias written
  // ahead of its anchor still resolves. Anchors sharing a name collapse into one entry.
  std::unordered_set<std::string_view> defined;
  defined.reserve(anchored.size());
  for (const auto& anchor : anchored)
    defined.insert(*anchor_of(*anchor.node));
  std::unordered_set<std::string_view> used;
  for (const auto& found : aliases) {
    const auto& alias = *found.node->get<Node::Alias>();
    const std::string_view name = alias.name;
    if (defined.contains(name)) {
      // With anchors x and z and aliases x and y, `used` ends up holding only x: y is reported as
      // unresolved here and z as unused below.
      used.insert(name);
    } else {
      lsp_types::add_diagnostic(
          out,
          lsp_types::make_diagnostic(
              lsp_types::range_of(index, alias.loc), lsp_types::DiagnosticSeverity::Error,
              std::string(lsp_types::codes::unresolved_alias),
              lsp_types::FixedOrOwnedText::joined({"Alias '", name, "' has no matching anchor"})));
    }
  }
  for (const auto& anchor : anchored) {
    const std::string& name = *anchor_of(*anchor.node);
    // Usage is tracked by name, so one alias marks every anchor of that name as used, including
    // redefinitions.
    if (used.contains(name))
      continue;
    auto diagnostic = lsp_types::make_diagnostic(
        lsp_types::range_of(index, anchor_span(*anchor.node)),
        lsp_types::DiagnosticSeverity::Warning, std::string(lsp_types::codes::unused_anchor),
        lsp_types::FixedOrOwnedText::joined({"Anchor '", shorten_name(name), "' is never used"}));
    diagnostic.tags = std::vector<lsp_types::DiagnosticTag>{lsp_types::DiagnosticTag::Unnecessary};
    lsp_types::add_diagnostic(out, std::move(diagnostic));
  }
}

std::vector<lsp_types::Diagnostic>
validate_unused_anchors(const std::vector<yaml_parser::Document>& documents) {
  std::vector<lsp_types::Diagnostic> out;
  std::vector<Finding> anchored;
  std::vector<Finding> aliases;
  for (std::uint32_t d = 0; d < documents.size(); ++d) {
    // Both lists start empty for each document, which keeps a name from matching across documents;
    // clearing also lets the vectors reuse their storage.
    anchored.clear();
    aliases.clear();
    walk_tree(documents[d].root, 0, [&](const Node& visited, const auto& down) {
      if (visited.is<Node::Alias>()) {
        aliases.push_back({&visited, d});
        return;
      }
      if (is_anchored(visited))
        anchored.push_back({&visited, d});
      down.children(visited);
    });
    report_document(anchored, aliases, documents[d].line_index(), out);
  }
  return out;
}

} // namespace lint::anchors
