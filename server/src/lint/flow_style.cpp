#include "validation/validators/flow_style.hpp"

#include <limits>
#include <string>

#include "lsp_types/position.hpp"
#include "validation/validators/lint_support.hpp"

namespace validation::validators::flow_style {

namespace {

using yaml_parser::CollectionStyle;
using yaml_parser::Node;

} // namespace

lsp_types::Diagnostic flow_diagnostic(std::string_view code, std::string_view message,
                                      std::uint32_t severity, std::uint32_t start,
                                      std::uint32_t end, const yaml_parser::LineIndex& index) {
  lsp_types::Range range{lsp_types::position_at(index, start), lsp_types::position_at(index, end)};
  if (range.end.character < std::numeric_limits<std::uint32_t>::max())
    ++range.end.character;
  return lsp_types::make_diagnostic(range, severity_of(severity), std::string(code),
                                    std::string(message));
}

void collect_flow_style_diagnostics(const Node& node, std::vector<lsp_types::Diagnostic>& out,
                                    std::uint32_t severity, std::size_t depth,
                                    const yaml_parser::LineIndex& index) {
  if (depth > kMaxLintDepth)
    return;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    if (mapping->style == CollectionStyle::Flow && !mapping->entries.empty())
      out.push_back(flow_diagnostic("flowMap", "Flow mapping style: use block style instead",
                                    severity, mapping->loc.start, mapping->loc.end, index));
    for (const auto& [key, value] : mapping->entries) {
      collect_flow_style_diagnostics(key, out, severity, depth + 1, index);
      collect_flow_style_diagnostics(value, out, severity, depth + 1, index);
    }
  } else if (const auto* sequence = node.get<Node::Sequence>()) {
    if (sequence->style == CollectionStyle::Flow && !sequence->items.empty())
      out.push_back(flow_diagnostic("flowSeq", "Flow sequence style: use block style instead",
                                    severity, sequence->loc.start, sequence->loc.end, index));
    for (const auto& item : sequence->items)
      collect_flow_style_diagnostics(item, out, severity, depth + 1, index);
  }
}

} // namespace validation::validators::flow_style
