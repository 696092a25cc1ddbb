#include "completion/completion_drivers.hpp"

#include <functional>

#include "completion/document_candidates.hpp"
#include "completion/limits.hpp"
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
  const auto* document = document_keys::document_at_cursor(documents, cursor);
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
  // An item of a sequence of mappings is offered the keys of every item of that sequence.
  const Node::Sequence* sequence = nullptr;
  if (!path.empty() && path.back() == kItemSegment) {
    if (const auto* document = document_keys::document_at_cursor(documents, cursor)) {
      const auto* node = walk_keys(document->root, std::span(path).first(path.size() - 1));
      sequence = node != nullptr ? node->get<Node::Sequence>() : nullptr;
    }
  }
  // The candidates in order, each text once, until `wanted` are kept: an answer shows at most
  // 100, so a mapping of many keys is not read past them.
  const auto first_keys = [&](std::size_t wanted,
                              const std::function<bool(std::string_view)>& keep) {
    return sequence != nullptr ? document_keys::first_sequence_sibling_keys(*sequence, wanted, keep)
                               : document_keys::first_sibling_keys(mapping, wanted, keep);
  };

  const auto subs = schema_with_properties_at(schema, path, documents, cursor);
  if (subs.empty()) {
    // From the document alone: accepting a key the mapping already has would write it twice.
    // The key under the cursor is the one being replaced, so it does not count.
    const Node* under_cursor = nullptr;
    for (const auto& [key, value] : mapping.entries) {
      if (holds(key, cursor.offset)) {
        under_cursor = &key;
        break;
      }
    }
    if (sequence == nullptr) {
      // The candidates are the mapping's own keys, and each but the one under the cursor is
      // one it has: only that key's text can be offered, when no other key has it.
      const auto* s = under_cursor != nullptr ? under_cursor->get<Node::Scalar>() : nullptr;
      if (s == nullptr || s->value.empty() || s->value == typed)
        return {};
      for (const auto& [key, value] : mapping.entries)
        if (const auto* other = key.get<Node::Scalar>();
            &key != under_cursor && other != nullptr && other->value == s->value)
          return {};
      const std::string_view only = s->value.view();
      return completion_items::keys_to_items(std::span(&only, 1));
    }
    KeySet own;
    for (const auto& [key, value] : mapping.entries)
      if (const auto* s = key.get<Node::Scalar>(); s != nullptr && &key != under_cursor)
        own.insert(s->value.view());
    return completion_items::keys_to_items(first_keys(limits::max_items, [&](std::string_view key) {
      return key != typed && !own.contains(key);
    }));
  }

  // A complete property name being edited: the other keys of the mapping are taken. A partly
  // typed name: only that text is.
  KeySet all;
  for (const auto* sub : subs)
    schema_completions::collect_schema_properties_keys_inner(*sub, all, 0);
  KeySet excluded;
  if (all.contains(typed))
    excluded = document_keys::present_keys(mapping, cursor);
  excluded.insert(typed);
  auto schema_items = schema_completions::schema_key_completions(subs, excluded);
  // Schema items come first; each can take the place of at most one document item.
  const auto document_keys =
      first_keys(limits::max_items + schema_items.size(),
                 [&](std::string_view key) { return !excluded.contains(key); });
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
  const auto* document = document_keys::document_at_cursor(documents, cursor);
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
  const auto absent = [&](std::string_view key) { return !present.contains(key); };

  const auto subs =
      schema_with_properties_at(schema, extended(path, kItemSegment), documents, cursor);
  if (subs.empty())
    return completion_items::keys_to_items(
        document_keys::first_sequence_sibling_keys(sequence, limits::max_items, absent));
  auto schema_items = schema_completions::schema_key_completions(subs, present);
  // Schema items come first; each can take the place of at most one document item.
  const auto document_keys = document_keys::first_sequence_sibling_keys(
      sequence, limits::max_items + schema_items.size(), absent);
  return completion_items::merge_completions(completion_items::keys_to_items(document_keys),
                                             std::move(schema_items));
}

} // namespace completion::completion_drivers
