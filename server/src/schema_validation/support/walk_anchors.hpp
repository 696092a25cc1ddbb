// The anchors of one document for the validation walk: an alias is validated as the node its
// anchor names (the nearest anchor of that name before the alias). The index is built on the
// first lookup, so documents without aliases pay nothing, and it carries a budget of nodes
// validated through aliases, which keeps nested aliases ("billion laughs") from multiplying
// the walk's work.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yaml_parser/node.hpp"

namespace schema_validation::support {

/// Most nodes (counted per anchored subtree, each time an alias is followed) that one
/// document's walk validates through aliases; past it, further aliases are left unchecked.
inline constexpr std::uint64_t kMaxAliasNodes = 250'000;

class AnchorIndex {
public:
  /// `root` must outlive the index; nothing is read until the first `resolve`.
  explicit AnchorIndex(const yaml_parser::Node& root) : root_(root) {}

  /// The node that `alias` names: of the anchors with its name that start before the alias,
  /// the last one. Null when there is none, or when following it would exceed the budget
  /// (the anchored subtree's node count is charged on every successful call).
  const yaml_parser::Node* resolve(const yaml_parser::Node::Alias& alias);

private:
  struct Anchored {
    std::uint32_t offset = 0; ///< where the anchor property (or the node) starts
    std::uint64_t nodes = 0;  ///< nodes of the subtree, the node itself included
    const yaml_parser::Node* node = nullptr;
  };

  void build();
  std::uint64_t index_subtree(const yaml_parser::Node& node);

  const yaml_parser::Node& root_;
  bool built_ = false;
  std::uint64_t spent_ = 0;
  /// Per name, in ascending offset order.
  std::unordered_map<std::string_view, std::vector<Anchored>> by_name_;
};

} // namespace schema_validation::support
