#include "editing/formatter/same_data.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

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
  std::vector<Node*> stack{&root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* m = n->get<Node::Mapping>()) {
      const std::size_t count = m->entries.size();
      std::vector<bool> keep(count, true);
      std::unordered_set<std::string> seen;
      bool dropped = false;
      for (std::size_t i = count; i-- > 0;) {
        if (auto id = key_identity(m->entries[i].first)) {
          if (!seen.insert(std::move(*id)).second) {
            keep[i] = false;
            dropped = true;
          }
        }
      }
      if (dropped) {
        yaml_parser::List<std::pair<Node, Node>> kept;
        for (std::size_t i = 0; i < count; ++i) {
          if (keep[i])
            kept.push_back(std::move(m->entries[i]));
        }
        m->entries = std::move(kept);
      }
      for (std::size_t i = 0; i < m->entries.size(); ++i)
        stack.push_back(&m->entries[i].second);
    } else if (auto* q = n->get<Node::Sequence>()) {
      for (std::size_t i = 0; i < q->items.size(); ++i)
        stack.push_back(&q->items[i]);
    }
  }
}

} // namespace editing::formatter
