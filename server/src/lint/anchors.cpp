#include "lint/anchors.hpp"

#include <string_view>
#include <unordered_set>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"

namespace lint::anchors {

namespace {

using yaml_parser::Node;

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
    down.children(visited);
  });
}

std::vector<lsp_types::Diagnostic>
validate_unused_anchors(const std::vector<yaml_parser::Document>& documents) {
  std::vector<lsp_types::Diagnostic> out;
  std::vector<AnchorEntry> anchors;
  std::vector<AnchorEntry> aliases;
  for (const auto& document : documents) {
    anchors.clear();
    aliases.clear();
    collect_anchors_and_aliases(document.root, anchors, aliases, 0, document.line_index());
    if (anchors.empty() && aliases.empty())
      continue;

    std::unordered_set<std::string_view> defined;
    defined.reserve(anchors.size());
    for (const auto& anchor : anchors)
      defined.insert(anchor.name);
    std::unordered_set<std::string_view> used;
    for (const auto& alias : aliases) {
      if (defined.contains(alias.name)) {
        used.insert(alias.name);
      } else {
        lsp_types::add_diagnostic(
            out,
            lsp_types::make_diagnostic(alias.range, lsp_types::DiagnosticSeverity::Error,
                                       std::string(lsp_types::codes::unresolved_alias),
                                       lsp_types::FixedOrOwnedText::joined(
                                           {"Alias '", alias.name, "' has no matching anchor"})));
      }
    }
    for (const auto& anchor : anchors) {
      if (used.contains(anchor.name))
        continue;
      auto diagnostic = lsp_types::make_diagnostic(
          anchor.range, lsp_types::DiagnosticSeverity::Warning,
          std::string(lsp_types::codes::unused_anchor),
          lsp_types::FixedOrOwnedText::joined(
              {"Anchor '", shorten_name(anchor.name), "' is never used"}));
      diagnostic.tags =
          std::vector<lsp_types::DiagnosticTag>{lsp_types::DiagnosticTag::Unnecessary};
      lsp_types::add_diagnostic(out, std::move(diagnostic));
    }
  }
  return out;
}

} // namespace lint::anchors
