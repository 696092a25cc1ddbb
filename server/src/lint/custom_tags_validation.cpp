/*
 * Compares the tags of a document's nodes with the declared ones and words a warning for each
 * mismatch. The list of declared tags is indexed once, then each document's root is walked with
 * that table. For each visited node, is_reported decides and tag_diagnostic repeats the lookup to
 * choose between the two messages, so the second relies on the first having returned true. The
 * table points into the list of tags, which must stay alive and unchanged meanwhile.
 */
#include "lint/custom_tags_validation.hpp"

#include <optional>
#include <string>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"

namespace lint::custom_tags_validation {

namespace {

using custom_tag::CustomTagKind;
using yaml_parser::Node;

std::optional<CustomTagKind> kind_of(const Node& node) {
  if (node.is<Node::Scalar>())
    return CustomTagKind::Scalar;
  if (node.is<Node::Mapping>())
    return CustomTagKind::Mapping;
  if (node.is<Node::Sequence>())
    return CustomTagKind::Sequence;
  // An alias ends here without a kind, which makes is_reported answer false for it.
  return std::nullopt;
}

} // namespace

bool has_custom_tag(const Node& node) {
  if (node.is<Node::Alias>())
    return false;
  const yaml_parser::TagView tag = node.tag();
  // An untagged node has no value here, and a tag under the standard prefix is left alone even if
  // it is not declared.
  return tag.has_value() && !tag.view().starts_with(kStandardTagPrefix);
}

TagTable make_tag_table(const std::vector<custom_tag::CustomTag>& tags) {
  TagTable table;
  table.reserve(tags.size());
  for (const auto& tag : tags)
    table.emplace(tag.tag, &tag); // keeps the first of equal texts
  return table;
}

bool is_reported(const Node& node, const TagTable& table) {
  const auto kind = kind_of(node);
  if (!kind || !has_custom_tag(node))
    return false;
  const auto found = table.find(node.tag().view());
  if (found == table.end())
    return true;
  const auto& expected = found->second->kind;
  // With "!ref scalar" declared, !ref on a mapping is reported because Mapping differs from
  // Scalar; declared as plain "!ref", it fits any node.
  return expected && *expected != *kind;
}

lsp_types::Diagnostic tag_diagnostic(const Node& node, const TagTable& table,
                                     lsp_types::PositionCursor& cursor) {
  const std::string_view text = node.tag().view();
  const auto found = table.find(text);
  if (found == table.end())
    return lsp_types::make_diagnostic(
        cursor.range(node.loc()), lsp_types::DiagnosticSeverity::Warning,
        std::string(lsp_types::codes::unknown_tag),
        lsp_types::FixedOrOwnedText::interned({"Unknown tag: ", text}));
  // Both kinds are dereferenced unchecked: is_reported is true for a declared tag only when the
  // declaration has a kind and the node has one too.
  return lsp_types::make_diagnostic(
      cursor.range(node.loc()), lsp_types::DiagnosticSeverity::Warning,
      std::string(lsp_types::codes::tag_type_mismatch),
      lsp_types::FixedOrOwnedText::interned(
          {"Tag ", text, " expects a ", custom_tag::kind_word(*found->second->kind), " but got a ",
           custom_tag::kind_word(*kind_of(node))}));
}

void collect_tag_diagnostics(const Node& node, const TagTable& table,
                             std::vector<lsp_types::Diagnostic>& out, std::size_t depth,
                             const yaml_parser::LineIndex& index) {
  // Nodes are met in text order: their positions are counted on from the previous one.
  lsp_types::PositionCursor cursor(index);
  walk_tree(node, depth, [&](const Node& visited, const auto& down) {
    if (visited.is<Node::Alias>())
      return;
    if (is_reported(visited, table))
      lsp_types::add_diagnostic(out, tag_diagnostic(visited, table, cursor));
    down.children(visited);
  });
}

std::vector<lsp_types::Diagnostic>
validate_custom_tags(const std::vector<yaml_parser::Document>& documents,
                     const std::vector<custom_tag::CustomTag>& tags) {
  std::vector<lsp_types::Diagnostic> out;
  // This return is what switches the check off: against an empty table, every non-standard tag
  // would count as unknown.
  if (tags.empty())
    return out;
  const TagTable table = make_tag_table(tags);
  for (const auto& document : documents)
    collect_tag_diagnostics(document.root, table, out, 0, document.line_index());
  return out;
}

} // namespace lint::custom_tags_validation
