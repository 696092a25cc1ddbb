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

// A key text split as ("*" present, rest): an alias key *x and a scalar key "*x" have the same
// text, and this form compares them without building "*x".
struct KeyText {
  bool star = false;
  std::string_view rest;
  friend bool operator==(const KeyText&, const KeyText&) = default;
};

struct KeyTextHash {
  std::size_t operator()(const KeyText& key) const {
    return std::hash<std::string_view>{}(key.rest) ^ static_cast<std::size_t>(key.star);
  }
};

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

void report(const Node& key, const KeyText& text, std::vector<lsp_types::Diagnostic>& out,
            std::uint32_t severity, lsp_types::PositionCursor& cursor) {
  lsp_types::add_diagnostic(
      out,
      lsp_types::make_diagnostic(single_line_range(cursor, key.loc()), severity_of(severity),
                                 std::string(lsp_types::codes::duplicate_key),
                                 lsp_types::FixedOrOwnedText::joined(
                                     {"Duplicate key: '", shorten_name(display_text(text)), "'"})));
}

} // namespace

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
    const auto& entries = mapping->entries;
    const bool use_set = entries.size() > kLinearScanEntries;
    std::unordered_set<KeyText, KeyTextHash> seen;
    if (use_set)
      seen.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& [key, value] = entries[i];
      if (const auto text = key_text(key)) {
        bool repeated = false;
        if (use_set) {
          repeated = !seen.insert(*text).second;
        } else {
          for (std::size_t j = 0; j < i && !repeated; ++j)
            repeated = key_text(entries[j].first) == text;
        }
        if (repeated)
          report(key, *text, out, severity, cursor);
      }
      down(key);
      down(value);
    }
  });
}

} // namespace lint::duplicate_keys
