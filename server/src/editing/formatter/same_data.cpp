#include "editing/formatter/same_data.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace editing::formatter {
namespace {

using yaml_parser::Node;

std::string_view anchor_of(const Node& n) {
  const auto* m = n.meta();
  if (m == nullptr || !m->anchor)
    return {};
  return *m->anchor;
}

bool same_node(const Node& a, const Node& b) {
  std::vector<std::pair<const Node*, const Node*>> stack{{&a, &b}};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if (x->kind() != y->kind() || anchor_of(*x) != anchor_of(*y))
      return false;
    if (const auto* s = x->get<Node::Scalar>()) {
      const auto* t = y->get<Node::Scalar>();
      if (s->value.view() != t->value.view() || s->tag() != t->tag())
        return false;
    } else if (const auto* al = x->get<Node::Alias>()) {
      if (al->name.view() != y->get<Node::Alias>()->name.view())
        return false;
    } else if (const auto* m = x->get<Node::Mapping>()) {
      const auto* n = y->get<Node::Mapping>();
      if (m->tag() != n->tag() || m->entries.size() != n->entries.size())
        return false;
      for (std::size_t i = 0; i < m->entries.size(); ++i) {
        stack.emplace_back(&m->entries[i].first, &n->entries[i].first);
        stack.emplace_back(&m->entries[i].second, &n->entries[i].second);
      }
    } else if (const auto* q = x->get<Node::Sequence>()) {
      const auto* r = y->get<Node::Sequence>();
      if (q->tag() != r->tag() || q->items.size() != r->items.size())
        return false;
      for (std::size_t i = 0; i < q->items.size(); ++i)
        stack.emplace_back(&q->items[i], &r->items[i]);
    }
  }
  return true;
}

/// The identity a key is compared by; none for collections.
std::optional<std::string> key_identity(const Node& key) {
  if (const auto* s = key.get<Node::Scalar>()) {
    std::string id(s->tag().view());
    id += '\0';
    id += s->value.view();
    return id;
  }
  if (const auto* a = key.get<Node::Alias>())
    return "*" + a->name.str();
  return std::nullopt;
}

/// Calls `visit` on `root` and every node below it in document order (a collection before its
/// children, a key before its value).
template <typename Visit> void for_each_node(const Node& root, Visit&& visit) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    visit(*n);
    if (const auto* m = n->get<Node::Mapping>()) {
      for (std::size_t i = m->entries.size(); i-- > 0;) {
        stack.push_back(&m->entries[i].second);
        stack.push_back(&m->entries[i].first);
      }
    } else if (const auto* q = n->get<Node::Sequence>()) {
      for (std::size_t i = q->items.size(); i-- > 0;)
        stack.push_back(&q->items[i]);
    }
  }
}

/// Whether an alias of `root` outside `dropped` refers to a node inside it: each alias names
/// the last node before it in document order with that anchor.
bool refers_into(const Node& root, const std::unordered_set<const Node*>& dropped) {
  std::unordered_map<std::string, const Node*> last_anchored;
  bool found = false;
  for_each_node(root, [&](const Node& n) {
    if (const auto* a = n.get<Node::Alias>()) {
      const auto it = last_anchored.find(a->name.str());
      found = found ||
              (it != last_anchored.end() && !dropped.contains(&n) && dropped.contains(it->second));
    } else if (const std::string_view anchor = anchor_of(n); !anchor.empty()) {
      last_anchored[std::string(anchor)] = &n;
    }
  });
  return found;
}

} // namespace

bool same_data(const yaml_parser::Node& a, const yaml_parser::Node& b) { return same_node(a, b); }

bool same_data(const std::vector<yaml_parser::Document>& a,
               const std::vector<yaml_parser::Document>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_node(a[i].root, b[i].root))
      return false;
  return true;
}

void remove_duplicate_keys(yaml_parser::Node& root) {
  // Every mapping's entries to keep, decided before any entry moves.
  struct Decision {
    yaml_parser::Node::Mapping* mapping;
    std::vector<bool> keep;
  };
  std::vector<Decision> decisions;
  std::vector<const std::pair<Node, Node>*> dropped;
  std::vector<Node*> stack{&root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* m = n->get<Node::Mapping>()) {
      const std::size_t count = m->entries.size();
      std::vector<bool> keep(count, true);
      std::unordered_set<std::string> seen;
      for (std::size_t i = count; i-- > 0;) {
        if (auto id = key_identity(m->entries[i].first);
            id && !seen.insert(std::move(*id)).second) {
          keep[i] = false;
          dropped.push_back(&m->entries[i]);
        }
      }
      for (std::size_t i = 0; i < count; ++i)
        if (keep[i])
          stack.push_back(&m->entries[i].second);
      if (std::find(keep.begin(), keep.end(), false) != keep.end())
        decisions.push_back({m, std::move(keep)});
    } else if (auto* q = n->get<Node::Sequence>()) {
      for (std::size_t i = 0; i < q->items.size(); ++i)
        stack.push_back(&q->items[i]);
    }
  }
  if (dropped.empty())
    return;
  // An alias left that refers to a node of a dropped entry would come to name another node or
  // none, which every reader reads as other data or refuses: the document then keeps its
  // duplicates (all of them, so that formatting the answer again decides the same).
  std::unordered_set<const Node*> dropped_nodes;
  for (const auto* entry : dropped) {
    const auto add = [&](const Node& n) { dropped_nodes.insert(&n); };
    for_each_node(entry->first, add);
    for_each_node(entry->second, add);
  }
  if (refers_into(root, dropped_nodes))
    return;
  // Inner mappings first: moving a mapping's entries moves the mappings held in them.
  for (auto d = decisions.rbegin(); d != decisions.rend(); ++d) {
    yaml_parser::List<std::pair<Node, Node>> kept;
    for (std::size_t i = 0; i < d->keep.size(); ++i)
      if (d->keep[i])
        kept.push_back(std::move(d->mapping->entries[i]));
    d->mapping->entries = std::move(kept);
  }
}

} // namespace editing::formatter
