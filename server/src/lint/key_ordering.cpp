#include "validation/validators/key_ordering.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "lsp_types/position.hpp"
#include "validation/validators/lint_support.hpp"

namespace validation::validators::key_ordering {

namespace {

using yaml_parser::Node;

// The text of a key that takes part in the order: a scalar whose tag is not the core null tag.
const Node::Scalar* ordered_key(const Node& key) {
  const auto* scalar = key.get<Node::Scalar>();
  if (scalar == nullptr || scalar->tag == kCoreNullTag)
    return nullptr;
  return scalar;
}

} // namespace

void check_yaml_ordering(const Node& node, std::vector<lsp_types::Diagnostic>& out,
                         std::size_t depth, const yaml_parser::LineIndex& index) {
  if (depth > kMaxLintDepth)
    return;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    // std::string_view compares through char_traits<char>, which orders bytes as unsigned
    // values with a prefix first: plain byte order.
    std::optional<std::string_view> maximum;
    for (const auto& [key, value] : mapping->entries) {
      const Node::Scalar* scalar = ordered_key(key);
      if (scalar == nullptr)
        continue;
      const std::string_view text = scalar->value;
      if (maximum && text < *maximum) {
        out.push_back(lsp_types::make_diagnostic(
            lsp_types::range_of(index, scalar->loc), lsp_types::DiagnosticSeverity::Warning,
            "mapKeyOrder", "Key '" + std::string(text) + "' is out of alphabetical order"));
      } else {
        maximum = text;
      }
    }
    for (const auto& entry : mapping->entries)
      check_yaml_ordering(entry.second, out, depth + 1, index);
  } else if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const auto& item : sequence->items)
      check_yaml_ordering(item, out, depth + 1, index);
  }
}

} // namespace validation::validators::key_ordering
