#include "completion/completion_drivers.hpp"

#include "completion/document_candidates.hpp"
#include "completion/schema_completions.hpp"

namespace completion::completion_drivers {

using yaml_parser::Node;

namespace {

KeyPath extended(const KeyPath& path, std::string_view segment) {
  KeyPath out(path);
  out.push_back(segment);
  return out;
}

// The node reached from `root` by taking each segment as a mapping key (the first entry whose
// scalar key has exactly that text); nullptr when a step fails.
const Node* walk_keys(const Node& root, std::span<const std::string_view> segments) {
  const Node* node = &root;
  for (const auto segment : segments) {
    const auto* m = node->get<Node::Mapping>();
    if (m == nullptr)
      return nullptr;
    const Node* next = nullptr;
    for (const auto& [key, value] : m->entries) {
      if (const auto* s = key.get<Node::Scalar>(); s != nullptr && s->value == segment) {
        next = &value;
        break;
      }
    }
    if (next == nullptr)
      return nullptr;
    node = next;
  }
  return node;
}

} // namespace

std::vector<const Node*> path_nodes(std::span<const yaml_parser::Document> documents,
                                    const Cursor& cursor, std::span<const std::string_view> path) {
  std::vector<const Node*> nodes;
  const auto* document = navigation::document_at_cursor(documents, cursor);
  if (document == nullptr)
    return nodes;
  nodes.reserve(path.size() + 1);
  const Node* node = &document->root;
  for (const auto segment : path) {
    nodes.push_back(node);
    const Node* next = nullptr;
    if (const auto* m = node->get<Node::Mapping>(); m != nullptr && segment != kItemSegment) {
      for (const auto& [key, value] : m->entries)
        if (const auto* s = key.get<Node::Scalar>();
            s != nullptr && s->value == segment && s->loc.start <= cursor.offset)
          next = &value;
    } else if (const auto* q = node->get<Node::Sequence>();
               q != nullptr && segment == kItemSegment) {
      for (const auto& item : q->items)
        if (item.loc().start <= cursor.offset)
          next = &item;
    }
    if (next == nullptr)
      return nodes;
    node = next;
  }
  nodes.push_back(node);
  return nodes;
}

schema_completions::SchemaCandidates
schema_with_properties_at(const schema::JsonSchema* schema, std::span<const std::string_view> path,
                          std::span<const yaml_parser::Document> documents, const Cursor& cursor) {
  if (schema == nullptr)
    return {};
  const auto nodes = path_nodes(documents, cursor, path);
  auto found = schema_completions::resolve_schema_path(*schema, path, nodes);
  std::erase_if(found, [](const schema::JsonSchema* sub) {
    return !schema_completions::schema_has_properties(*sub);
  });
  return found;
}

CompletionItems complete_on_key(std::span<const yaml_parser::Document> documents,
                                const Cursor& cursor, std::string_view typed, const KeyPath& path,
                                const Node::Mapping& mapping, const schema::JsonSchema* schema) {
  const KeySet present = navigation::present_keys(mapping, cursor);

  // An item of a sequence of mappings is offered the keys of every item of that sequence.
  KeySet candidates;
  bool from_sequence = false;
  if (!path.empty() && path.back() == kItemSegment) {
    if (const auto* document = navigation::document_at_cursor(documents, cursor)) {
      const auto* node = walk_keys(document->root, std::span(path).first(path.size() - 1));
      if (const auto* sequence = node != nullptr ? node->get<Node::Sequence>() : nullptr) {
        candidates = navigation::collect_sequence_sibling_keys(*sequence);
        from_sequence = true;
      }
    }
  }
  if (!from_sequence)
    for (const auto key : navigation::collect_sibling_keys_ast(mapping))
      candidates.insert(key);

  std::vector<std::string_view> document_keys;
  for (const auto key : candidates.keys())
    if (key != typed)
      document_keys.push_back(key);

  const auto subs = schema_with_properties_at(schema, path, documents, cursor);
  if (subs.empty()) {
    // From the document alone: accepting a key the mapping already has would write it twice.
    // The key under the cursor is the one being replaced, so it does not count.
    KeySet own;
    bool under_cursor_seen = false;
    for (const auto& [key, value] : mapping.entries) {
      if (!under_cursor_seen && holds(key, cursor.offset)) {
        under_cursor_seen = true;
        continue;
      }
      if (const auto* s = key.get<Node::Scalar>())
        own.insert(s->value.view());
    }
    std::erase_if(document_keys, [&](std::string_view key) { return own.contains(key); });
    return completion_items::keys_to_items(document_keys);
  }

  // A complete property name being edited: the other keys of the mapping are taken. A partly
  // typed name: only that text is.
  KeySet all;
  for (const auto* sub : subs)
    schema_completions::collect_schema_properties_keys_inner(*sub, all, 0);
  KeySet excluded;
  if (all.contains(typed))
    excluded = present;
  excluded.insert(typed);
  auto schema_items = schema_completions::schema_key_completions(subs, excluded);
  std::erase_if(document_keys, [&](std::string_view key) { return excluded.contains(key); });
  return completion_items::merge_completions(completion_items::keys_to_items(document_keys),
                                             std::move(schema_items));
}

CompletionItems complete_on_value(std::span<const yaml_parser::Document> documents,
                                  const Cursor& cursor, std::string_view key, const KeyPath& path,
                                  const schema::JsonSchema* schema) {
  if (schema != nullptr) {
    const auto full = extended(path, key);
    const auto subs =
        schema_completions::resolve_schema_path(*schema, full, path_nodes(documents, cursor, full));
    auto items = schema_completions::schema_value_completions(subs);
    if (!items.empty())
      return items;
  }
  const auto* document = navigation::document_at_cursor(documents, cursor);
  if (document == nullptr)
    return {};
  const auto span = document->root.loc();
  const bool covers = !cursor.after_line(span.start) && !cursor.before_line(span.end);
  return completion_items::collect_values_for_key_ast(covers ? std::span(document, 1) : documents,
                                                      cursor, key);
}

CompletionItems complete_in_sequence_item(std::span<const yaml_parser::Document> documents,
                                          const Cursor& cursor, const KeyPath& path,
                                          const Node::Sequence& sequence, const Node& item,
                                          const schema::JsonSchema* schema) {
  KeySet present;
  if (const auto* m = item.get<Node::Mapping>())
    for (const auto& [key, value] : m->entries)
      if (const auto* s = key.get<Node::Scalar>())
        present.insert(s->value.view());

  const KeySet siblings = navigation::collect_sequence_sibling_keys(sequence);
  std::vector<std::string_view> document_keys;
  for (const auto key : siblings.keys())
    if (!present.contains(key))
      document_keys.push_back(key);
  auto document_items = completion_items::keys_to_items(document_keys);

  const auto subs =
      schema_with_properties_at(schema, extended(path, kItemSegment), documents, cursor);
  if (subs.empty())
    return document_items;
  return completion_items::merge_completions(
      std::move(document_items), schema_completions::schema_key_completions(subs, present));
}

} // namespace completion::completion_drivers
