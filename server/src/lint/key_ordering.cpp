#include "lint/key_ordering.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"

namespace lint::key_ordering {

namespace {

using yaml_parser::Node;

// The text of a key that takes part in the order: a scalar whose tag is not the core null tag.
const Node::Scalar* ordered_key(const Node& key) {
  const auto* scalar = key.get<Node::Scalar>();
  if (scalar == nullptr || scalar->tag() == kCoreNullTag)
    return nullptr;
  return scalar;
}

} // namespace

void check_yaml_ordering(const Node& node, std::vector<lsp_types::Diagnostic>& out,
                         std::size_t depth, const yaml_parser::LineIndex& index) {
  // Keys are met in text order: their positions are counted on from the previous one.
  lsp_types::PositionCursor cursor(index);
  walk_tree(node, depth, [&](const Node& visited, const auto& down) {
    const auto* mapping = visited.get<Node::Mapping>();
    if (mapping == nullptr) {
      down.children(visited);
      return;
    }
    // std::string_view compares through char_traits<char>, which orders bytes as unsigned
    // values with a prefix first: plain byte order.
    std::optional<std::string_view> maximum;
    for (const auto& [key, value] : mapping->entries) {
      const Node::Scalar* scalar = ordered_key(key);
      if (scalar == nullptr)
        continue;
      const std::string_view text = scalar->value;
      if (maximum && text < *maximum) {
        lsp_types::add_diagnostic(out, lsp_types::make_diagnostic(
                                           cursor.range(scalar->loc),
                                           lsp_types::DiagnosticSeverity::Warning,
                                           std::string(lsp_types::codes::map_key_order),
                                           lsp_types::FixedOrOwnedText::joined(
                                               {"Key '", text, "' is out of alphabetical order"})));
      } else {
        maximum = text;
      }
    }
    // Keys are not searched inside: only the values go on.
    for (const auto& entry : mapping->entries)
      down(entry.second);
  });
}

} // namespace lint::key_ordering
