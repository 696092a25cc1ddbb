/*
 * Finds the tree node an alias stands for. The first resolve call walks the whole tree once,
 * grouping anchors by name with their offset and subtree size, then sorts each group; later calls
 * go straight to a binary search. Names are held as views, not copies, so the anchor text must
 * stay in place as long as the index.
 */
#include "schema_validation/support/walk_anchors.hpp"

#include <algorithm>

namespace schema_validation::support {

using yaml_parser::Node;

void AnchorIndex::build() {
  built_ = true;
  index_subtree(root_);
  // Anchors are indexed in post-order (children first), so order each name by position.
  for (auto& [name, list] : by_name_)
    std::sort(list.begin(), list.end(),
              [](const Anchored& a, const Anchored& b) { return a.offset < b.offset; });
}

// Recursion depth is bounded by the loader's collection nesting limit.
std::uint64_t AnchorIndex::index_subtree(const Node& node) {
  std::uint64_t count = 1;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries)
      count += index_subtree(key) + index_subtree(value);
  } else if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const auto& item : sequence->items)
      count += index_subtree(item);
  }
  const auto* meta = node.meta();
  if (meta != nullptr && meta->anchor) {
    const auto& m = *meta;
    const std::uint32_t offset = m.anchor_loc ? m.anchor_loc->start : node.loc().start;
    by_name_[std::string_view(*m.anchor)].push_back(Anchored{offset, count, &node});
  }
  return count;
}

const Node* AnchorIndex::resolve(const Node::Alias& alias) {
  if (!built_)
    build();
  const auto found = by_name_.find(alias.name.view());
  if (found == by_name_.end())
    return nullptr;
  const auto& list = found->second;
  const std::uint32_t at = alias.loc.start;
  // The first anchor at or after the alias; the one before it is the nearest earlier one. With
  // anchors at 10 and 40, an alias at 30 gets the one at 10.
  auto after = std::lower_bound(list.begin(), list.end(), at,
                                [](const Anchored& a, std::uint32_t o) { return a.offset < o; });
  if (after == list.begin())
    return nullptr;
  const Anchored& anchored = *std::prev(after);
  // Cannot wrap, as spent_ stops at the limit: with 249,000 spent, 1,000 nodes still pass and
  // 1,001 are refused uncharged.
  if (anchored.nodes > kMaxAliasNodes - spent_)
    return nullptr;
  spent_ += anchored.nodes;
  return anchored.node;
}

} // namespace schema_validation::support
