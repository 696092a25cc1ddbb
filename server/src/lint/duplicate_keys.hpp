// The duplicate-key check: within one mapping, every key whose text an earlier key of the same
// mapping already had is reported. Scalar keys compare by their loaded value, alias keys as "*"
// and the name; collection keys are never compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/node.hpp"

namespace lint::duplicate_keys {

namespace detail {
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
} // namespace detail

/// Tells, entry after entry of one mapping, whether the entry's key repeats an earlier key's
/// text. A mapping of more than 16 entries keeps the texts seen in a hash set.
class RepeatedKeys {
public:
  explicit RepeatedKeys(const yaml_parser::Node::Mapping& mapping);
  /// Whether the key of entry `i` repeats an earlier key; asked for i = 0, 1, ... in order.
  bool repeated(std::size_t i);

private:
  const yaml_parser::Node::Mapping& mapping_;
  bool use_set_;
  std::unordered_set<detail::KeyText, detail::KeyTextHash> seen_;
};

/// The diagnostic of a repeated `key`, positioned through `cursor`.
lsp_types::Diagnostic repeated_key_diagnostic(const yaml_parser::Node& key, std::uint32_t severity,
                                              lsp_types::PositionCursor& cursor);

/// Appends a "duplicateKey" diagnostic ("Duplicate key: '<key>'", the key shortened past 100
/// bytes) with `severity` (LSP number, 1 or 2) for each repeated key in `node` and every node up
/// to 100 levels below it; `depth` is the level of `node` (0 for a document root). The range
/// starts at the key and stays on its first line. Recursion is bounded by the depth limit.
void check_node_for_duplicate_keys(const yaml_parser::Node& node,
                                   std::vector<lsp_types::Diagnostic>& out, std::uint32_t severity,
                                   std::size_t depth, const yaml_parser::LineIndex& index);

} // namespace lint::duplicate_keys
