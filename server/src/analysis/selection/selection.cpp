#include "analysis/selection/selection.hpp"

#include <algorithm>
#include <iterator>

#include "analysis/common/extent.hpp"

namespace analysis::selection {

namespace {

using yaml_parser::Node;
using yaml_parser::Span;

// A span with content holds the offsets from its start to its end, both included: a cursor
// right after a key (on its ":") still selects the key.
bool holds(Span span, std::uint32_t offset) {
  return span.start < span.end && span.start <= offset && offset <= span.end;
}

// Where two neighbours touch (one ends where the next starts) the one that starts at the offset
// wins: the cursor stands before its first character.
bool holds_strictly(Span span, std::uint32_t offset) {
  return span.start <= offset && offset < span.end;
}

bool contains(Span outer, Span inner) {
  return outer.start <= inner.start && inner.end <= outer.end;
}

// Where the walk over a collection's children (in text order, each starting where the one before
// it ends or later) begins for `offset`: at the children that start at the last start at or before
// the offset, or one before them, which may end right at the offset (touching it). The children
// before those end before the offset and hold nothing of it, so they are passed over by a binary
// search instead of one by one: a position costs the depth of its node, not the text before it.
template <class StartOf>
std::size_t first_candidate(std::size_t count, std::uint32_t offset, StartOf start_of) {
  std::size_t low = 0;
  std::size_t high = count; // the first child starting after the offset
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (start_of(mid) <= offset)
      low = mid + 1;
    else
      high = mid;
  }
  if (low == 0)
    return 0;
  // `low - 1` is the last child starting at or before the offset; step back over those sharing
  // its start, then one more.
  std::size_t first = low - 1;
  const std::uint32_t start = start_of(first);
  while (first > 0 && start_of(first - 1) == start)
    --first;
  return first > 0 ? first - 1 : 0;
}

struct Entry {
  const Node* key;
  const Node* value;
  Span span;
};

// Steps into the child at `offset` (given with its content span) and appends what lies inside
// it, then its own span.
void descend(const Node& child, Span child_span, std::uint32_t offset, std::vector<Span>& spans,
             std::string_view text) {
  collect_ancestor_spans(child, offset, spans, text);
  if (!child.is<Node::Scalar>() && !child.is<Node::Alias>())
    spans.push_back(child_span);
}

} // namespace

void collect_ancestor_spans(const Node& node, std::uint32_t offset, std::vector<Span>& spans,
                            std::string_view text) {
  if (node.is<Node::Scalar>() || node.is<Node::Alias>()) {
    const Span span = common::content_span(node, text);
    if (holds(span, offset))
      spans.push_back(span);
    return;
  }
  if (const auto* mapping = node.get<Node::Mapping>()) {
    const Entry* chosen = nullptr;
    Entry touching{};
    bool has_touching = false;
    Entry current{};
    const auto& entries = mapping->entries;
    const std::size_t from = first_candidate(
        entries.size(), offset, [&](std::size_t k) { return entries[k].first.loc().start; });
    for (std::size_t k = from; k < entries.size(); ++k) {
      const auto& [key, value] = entries[k];
      // An empty value ends the entry at its ":", not where its zero-width span sits.
      const std::uint32_t start = node.loc().start;
      const Span entry{key.loc().start, std::max(common::child_content_end(key, start, text),
                                                 common::child_content_end(value, start, text))};
      current = {&key, &value, entry};
      if (holds_strictly(entry, offset)) {
        chosen = &current;
        break;
      }
      if (!has_touching && holds(entry, offset)) {
        touching = current;
        has_touching = true;
      }
      if (entry.start > offset)
        break; // entries come in text order
    }
    if (!chosen && has_touching)
      chosen = &touching;
    if (!chosen)
      return;
    const Span key_span = common::content_span(*chosen->key, text);
    const Span value_span = common::content_span(*chosen->value, text);
    if (holds_strictly(key_span, offset) ||
        (holds(key_span, offset) && !holds_strictly(value_span, offset)))
      descend(*chosen->key, key_span, offset, spans, text);
    else if (holds(value_span, offset))
      descend(*chosen->value, value_span, offset, spans, text);
    spans.push_back(chosen->span);
    return;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    const Node* touching = nullptr;
    const auto& items = sequence->items;
    const std::size_t from =
        first_candidate(items.size(), offset, [&](std::size_t k) { return items[k].loc().start; });
    for (std::size_t k = from; k < items.size(); ++k) {
      const Node& item = items[k];
      const Span span = common::content_span(item, text);
      if (holds_strictly(span, offset)) {
        touching = &item;
        break;
      }
      if (!touching && holds(span, offset))
        touching = &item;
      if (span.start > offset)
        break;
    }
    if (touching)
      descend(*touching, common::content_span(*touching, text), offset, spans, text);
  }
}

std::vector<Span> selection_chain(std::span<const yaml_parser::Document> documents,
                                  std::string_view text, std::uint32_t offset) {
  std::vector<Span> spans;
  // Roots come in text order and do not overlap: only the last one starting at or before
  // the offset can hold it.
  const auto after = std::upper_bound(
      documents.begin(), documents.end(), offset,
      [](std::uint32_t o, const yaml_parser::Document& d) { return o < d.root.loc().start; });
  if (after != documents.begin()) {
    const yaml_parser::Document& document = *std::prev(after);
    const Span root = common::content_span(document.root, text);
    if (holds(root, offset)) {
      // The root closes the chain. An offset on a blank line between entries finds nothing
      // inside them: its chain is the collections around it, so a selection can still grow.
      collect_ancestor_spans(document.root, offset, spans, text);
      spans.push_back(root);
    }
  }
  // Innermost first; keep a span only when it holds the offset and the span kept before it, and
  // differs from it.
  std::vector<Span> chain;
  chain.reserve(spans.size());
  for (const Span span : spans) {
    if (!(span.start <= offset && offset <= span.end))
      continue;
    if (!chain.empty() && (span == chain.back() || !contains(span, chain.back())))
      continue;
    chain.push_back(span);
  }
  return chain;
}

} // namespace analysis::selection
