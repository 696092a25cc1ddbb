#include "editing/on_type/on_type_formatting.hpp"

#include <algorithm>

namespace editing::on_type_formatting {

namespace {

using yaml_parser::Node;

// Trees this deep are cut off by the loader long before the stack could be at risk; the guard
// keeps a hand-built tree from recursing without bound all the same.
constexpr int max_depth = 1000;

struct Where {
  std::uint32_t line;   // 1-based
  std::uint32_t column; // characters
};

Where where(const Node& node, const yaml_parser::LineIndex& index) {
  auto [line, column] = index.line_column(node.loc().start);
  return {line, static_cast<std::uint32_t>(std::min<std::size_t>(column, UINT32_MAX))};
}

bool is_block_scalar(const Node& node) {
  const auto* scalar = node.get<Node::Scalar>();
  return scalar && scalar->style.is_block();
}

std::optional<std::uint32_t> indent_of(const Node& node, std::uint32_t line, std::uint32_t unit,
                                       const yaml_parser::LineIndex& index, int depth) {
  if (depth > max_depth)
    return std::nullopt;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      const Where k = where(key, index);
      const std::uint32_t v = where(value, index).line;
      if (k.line == line && v == line) {
        if (is_block_scalar(value))
          return k.column + unit;
        if (auto inner = indent_of(value, line, unit, index, depth + 1))
          return inner;
        return k.column;
      }
      if (k.line == line && v > line)
        return k.column + unit;
      if (k.line < line && line < v)
        return k.column + unit;
      if (v <= line)
        if (auto inner = indent_of(value, line, unit, index, depth + 1))
          return inner;
    }
    return std::nullopt;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const auto& item : sequence->items) {
      if (where(item, index).line == line)
        return where(node, index).column;
      if (auto inner = indent_of(item, line, unit, index, depth + 1))
        return inner;
    }
  }
  return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> node_indent(const Node& node, std::uint32_t line, std::uint32_t unit,
                                         const yaml_parser::LineIndex& index) {
  return indent_of(node, line, unit, index, 0);
}

std::vector<LineEdit> format_on_type(std::span<const yaml_parser::Document> documents,
                                     std::uint32_t line, std::uint32_t character,
                                     std::string_view ch, std::uint32_t tab_size) {
  if (ch != "\n" || line == 0)
    return {};
  const std::uint32_t unit = tab_size == 0 ? 2 : std::min(tab_size, max_unit);
  for (const auto& document : documents) {
    // `line` is the cursor's 0-based line, which as a 1-based number names the line above it.
    if (auto indent = node_indent(document.root, line, unit, document.line_index()))
      return {LineEdit{line, character, std::string(*indent, ' ')}};
  }
  return {};
}

} // namespace editing::on_type_formatting
