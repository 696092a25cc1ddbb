/*
 * Answers definition and reference queries by walking the tree of one document afresh on each
 * call. `locate` picks the document that holds the offset and flattens its tree into two lists,
 * anchors and aliases. The queries then search only those lists: by offset for what is under the
 * cursor, by name for what belongs to it. No state is kept between calls.
 */
#include "navigation/references.hpp"

namespace navigation::references {

namespace {

using yaml_parser::Node;
using yaml_parser::Span;

// The end is outside: a span 4..8 holds 7 but not 8, so a cursor just behind a name is not on it,
// and of two spans that touch only the later one matches.
bool holds(Span span, std::uint32_t offset) { return span.start <= offset && offset < span.end; }

const Occurrence* first_holding(const std::vector<Occurrence>& list, std::uint32_t offset) {
  for (const Occurrence& o : list)
    if (holds(o.span, offset))
      return &o;
  return nullptr;
}

const Occurrence* first_named(const std::vector<Occurrence>& list, std::string_view name) {
  for (const Occurrence& o : list)
    if (o.name == name)
      return &o;
  return nullptr;
}

} // namespace

const yaml_parser::Document* containing_document(std::span<const yaml_parser::Document> documents,
                                                 std::uint32_t offset) {
  for (const auto& document : documents)
    if (holds(document.root.loc(), offset))
      return &document;
  return nullptr;
}

void collect_node(const Node& node, std::vector<Occurrence>& anchors,
                  std::vector<Occurrence>& aliases) {
  // An alias is recorded as written and the walk stops there. The node it refers to is not
  // entered, so anchors inside that node are collected only where they are written.
  if (const auto* alias = node.get<Node::Alias>()) {
    aliases.push_back(Occurrence{alias->name.view(), alias->loc});
    return;
  }
  if (const auto* meta = node.meta(); meta != nullptr) {
    const yaml_parser::NodeMeta& m = *meta;
    // Both the name and its place are needed: an anchor without a location has no span to jump to
    // or to edit.
    if (m.anchor && m.anchor_loc)
      anchors.push_back(Occurrence{*m.anchor, *m.anchor_loc});
  }
  // A node of any other kind has no children to visit and ends the recursion, which goes as deep
  // as the document nests.
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      collect_node(key, anchors, aliases);
      collect_node(value, anchors, aliases);
    }
  } else if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const Node& item : sequence->items)
      collect_node(item, anchors, aliases);
  }
}

std::optional<Located> locate(std::span<const yaml_parser::Document> documents,
                              std::uint32_t offset) {
  const yaml_parser::Document* document = containing_document(documents, offset);
  if (document == nullptr)
    return std::nullopt;
  Located out;
  out.offset = offset;
  // Every document of a text shares one index, and with it the text.
  out.text = document->line_index().source();
  collect_node(document->root, out.occurrences.anchors, out.occurrences.aliases);
  return out;
}

std::optional<Target> target_at(const Occurrences& occurrences, std::uint32_t offset) {
  if (const Occurrence* anchor = first_holding(occurrences.anchors, offset))
    return Target{*anchor, true};
  if (const Occurrence* alias = first_holding(occurrences.aliases, offset))
    return Target{*alias, false};
  return std::nullopt;
}

std::optional<Span> goto_definition(std::span<const yaml_parser::Document> documents,
                                    std::uint32_t offset) {
  auto located = locate(documents, offset);
  if (!located)
    return std::nullopt;
  // Only an alias leads anywhere: on an anchor the cursor already is at the definition.
  const Occurrence* alias = first_holding(located->occurrences.aliases, located->offset);
  if (alias == nullptr)
    return std::nullopt;
  // A name defined twice: the first definition wins, also for aliases after the second one.
  const Occurrence* anchor = first_named(located->occurrences.anchors, alias->name);
  if (anchor == nullptr)
    return std::nullopt;
  return anchor->span;
}

std::vector<Span> find_references(std::span<const yaml_parser::Document> documents,
                                  std::uint32_t offset, bool include_declaration) {
  std::vector<Span> out;
  auto located = locate(documents, offset);
  if (!located)
    return out;
  auto target = target_at(located->occurrences, located->offset);
  if (!target)
    return out;
  const std::string_view name = target->occurrence.name;
  if (include_declaration)
    if (const Occurrence* anchor = first_named(located->occurrences.anchors, name))
      out.push_back(anchor->span);
  // Aliases are matched by name, not by the anchor they resolve to. In "&a … *a … &a … *a" a
  // cursor on any of the four yields both aliases, but only the first anchor.
  for (const Occurrence& alias : located->occurrences.aliases)
    if (alias.name == name)
      out.push_back(alias.span);
  return out;
}

} // namespace navigation::references
