#include "validation/validators/custom_tags_validation.hpp"

#include <optional>
#include <string>

#include "lsp_types/position.hpp"
#include "validation/validators/lint_support.hpp"

namespace validation::validators::custom_tags_validation {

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
  return std::nullopt;
}

void check_tag(const Node& node, CustomTagKind actual, const TagTable& table,
               std::vector<lsp_types::Diagnostic>& out, const yaml_parser::LineIndex& index) {
  const auto* tag = node.tag();
  if (tag == nullptr || !tag->has_value())
    return;
  const std::string_view text = tag->view();
  if (text.starts_with(kStandardTagPrefix))
    return;
  const auto found = table.find(text);
  if (found == table.end()) {
    out.push_back(lsp_types::make_diagnostic(lsp_types::range_of(index, node.loc()),
                                             lsp_types::DiagnosticSeverity::Warning, "unknownTag",
                                             "Unknown tag: " + std::string(text)));
    return;
  }
  const auto& expected = found->second->kind;
  if (!expected || *expected == actual)
    return;
  std::string message = "Tag ";
  message += text;
  message += " expects a ";
  message += custom_tag::kind_word(*expected);
  message += " but got a ";
  message += custom_tag::kind_word(actual);
  out.push_back(lsp_types::make_diagnostic(lsp_types::range_of(index, node.loc()),
                                           lsp_types::DiagnosticSeverity::Warning,
                                           "tagTypeMismatch", std::move(message)));
}

} // namespace

void collect_tag_diagnostics(const Node& node, const TagTable& table,
                             std::vector<lsp_types::Diagnostic>& out, std::size_t depth,
                             const yaml_parser::LineIndex& index) {
  if (depth > kMaxLintDepth)
    return;
  const auto kind = kind_of(node);
  if (!kind)
    return; // an alias
  check_tag(node, *kind, table, out, index);
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      collect_tag_diagnostics(key, table, out, depth + 1, index);
      collect_tag_diagnostics(value, table, out, depth + 1, index);
    }
  } else if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const auto& item : sequence->items)
      collect_tag_diagnostics(item, table, out, depth + 1, index);
  }
}

std::vector<lsp_types::Diagnostic>
validate_custom_tags(const std::vector<yaml_parser::Document>& documents,
                     const std::vector<custom_tag::CustomTag>& tags) {
  std::vector<lsp_types::Diagnostic> out;
  if (tags.empty())
    return out;
  TagTable table;
  table.reserve(tags.size());
  for (const auto& tag : tags)
    table.emplace(tag.tag, &tag); // keeps the first of equal texts
  for (const auto& document : documents)
    collect_tag_diagnostics(document.root, table, out, 0, document.line_index());
  return out;
}

} // namespace validation::validators::custom_tags_validation
