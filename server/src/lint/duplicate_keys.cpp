#include "lint/duplicate_keys.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic_codes.hpp"

namespace lint::duplicate_keys {

namespace {

using yaml_parser::Node;

using detail::KeyText;

std::optional<KeyText> key_text(const Node& key) {
  if (const auto* scalar = key.get<Node::Scalar>()) {
    std::string_view value = scalar->value;
    if (!value.empty() && value.front() == '*')
      return KeyText{true, value.substr(1)};
    return KeyText{false, value};
  }
  if (const auto* alias = key.get<Node::Alias>())
    return KeyText{true, alias->name};
  return std::nullopt;
}

std::string display_text(const KeyText& key) {
  std::string text;
  if (key.star)
    text.push_back('*');
  text.append(key.rest);
  return text;
}

// Below this many entries a scan over the earlier keys is cheaper than a hash set and needs no
// memory at all.
constexpr std::size_t kLinearScanEntries = 16;

} // namespace

RepeatedKeys::RepeatedKeys(const Node::Mapping& mapping)
    : mapping_(mapping), use_set_(mapping.entries.size() > kLinearScanEntries) {
  if (use_set_)
    seen_.reserve(mapping.entries.size());
}

bool RepeatedKeys::repeated(std::size_t i) {
  const auto& entries = mapping_.entries;
  const auto text = key_text(entries[i].first);
  if (!text)
    return false;
  if (use_set_)
    return !seen_.insert(*text).second;
  for (std::size_t j = 0; j < i; ++j)
    if (key_text(entries[j].first) == text)
      return true;
  return false;
}

lsp_types::Diagnostic repeated_key_diagnostic(const Node& key, std::uint32_t severity,
                                              lsp_types::PositionCursor& cursor) {
  const auto text = key_text(key);
  return lsp_types::make_diagnostic(
      single_line_range(cursor, key.loc()), severity_of(severity),
      std::string(lsp_types::codes::duplicate_key),
      lsp_types::FixedOrOwnedText::interned(
          {"Duplicate key: '", shorten_name(display_text(text.value_or(KeyText{}))), "'"}));
}

void check_node_for_duplicate_keys(const Node& node, std::vector<lsp_types::Diagnostic>& out,
                                   std::uint32_t severity, std::size_t depth,
                                   const yaml_parser::LineIndex& index) {
  // Repeated keys are met in text order: their positions are counted on from the previous one.
  lsp_types::PositionCursor cursor(index);
  walk_tree(node, depth, [&](const Node& visited, const auto& down) {
    const auto* mapping = visited.get<Node::Mapping>();
    if (mapping == nullptr) {
      down.children(visited);
      return;
    }
    // A repeated key is reported before the walk enters that entry, so the diagnostics of one
    // text come in document order.
    RepeatedKeys keys(*mapping);
    for (std::size_t i = 0; i < mapping->entries.size(); ++i) {
      const auto& [key, value] = mapping->entries[i];
      if (keys.repeated(i))
        lsp_types::add_diagnostic(out, repeated_key_diagnostic(key, severity, cursor));
      down(key);
      down(value);
    }
  });
}

} // namespace lint::duplicate_keys
