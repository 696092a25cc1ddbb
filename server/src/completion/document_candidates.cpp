#include "completion/document_candidates.hpp"

#include <string>

#include "completion/limits.hpp"
#include "completion/written_form.hpp"
#include "yaml_parser/schema.hpp"

namespace completion {

using yaml_parser::Node;

namespace document_keys {

KeySet present_keys(const Node::Mapping& mapping, const Cursor& cursor) {
  KeySet out;
  for (const auto& [key, value] : mapping.entries)
    if (const auto* s = key.get<Node::Scalar>(); s != nullptr && !cursor.on_line(s->loc.start))
      out.insert(s->value.view());
  return out;
}

KeySet collect_sequence_sibling_keys(const Node::Sequence& sequence) {
  KeySet out;
  for (const auto& item : sequence.items)
    if (const auto* m = item.get<Node::Mapping>())
      for (const auto& [key, value] : m->entries)
        if (const auto* s = key.get<Node::Scalar>())
          out.insert(s->value.view());
  return out;
}

namespace {

// The texts kept so far, in order, each once. Whether a text is kept depends on the text alone,
// so the first occurrence of a text kept is where it is met first: remembering only the texts
// kept is enough to list each once in order.
struct Kept {
  std::size_t wanted;
  const std::function<bool(std::string_view)>& keep;
  std::vector<std::string_view> texts;
  std::unordered_set<std::string_view> seen;

  /// Takes `key` when it is new, not empty and kept; whether `wanted` texts are kept.
  bool take(std::string_view key) {
    if (!key.empty() && !seen.contains(key) && keep(key)) {
      seen.insert(key);
      texts.push_back(key);
    }
    return texts.size() >= wanted;
  }

  /// Takes the scalar keys of `mapping` in order; whether `wanted` texts are kept.
  bool take_keys(const Node::Mapping& mapping) {
    for (const auto& [key, value] : mapping.entries)
      if (const auto* s = key.get<Node::Scalar>(); s != nullptr && take(s->value.view()))
        return true;
    return false;
  }
};

} // namespace

std::vector<std::string_view>
first_sequence_sibling_keys(const Node::Sequence& sequence, std::size_t wanted,
                            const std::function<bool(std::string_view)>& keep) {
  Kept kept{wanted, keep, {}, {}};
  if (wanted == 0)
    return {};
  for (const auto& item : sequence.items)
    if (const auto* m = item.get<Node::Mapping>(); m != nullptr && kept.take_keys(*m))
      break;
  return std::move(kept.texts);
}

std::vector<std::string_view>
first_sibling_keys(const Node::Mapping& mapping, std::size_t wanted,
                   const std::function<bool(std::string_view)>& keep) {
  Kept kept{wanted, keep, {}, {}};
  if (wanted == 0)
    return {};
  kept.take_keys(mapping);
  return std::move(kept.texts);
}

std::vector<std::string_view> collect_sibling_keys_ast(const Node::Mapping& mapping) {
  std::vector<std::string_view> out;
  for (const auto& [key, value] : mapping.entries)
    if (const auto* s = key.get<Node::Scalar>())
      out.push_back(s->value.view());
  return out;
}

const yaml_parser::Document* document_at_cursor(std::span<const yaml_parser::Document> documents,
                                                const Cursor& cursor) {
  for (const auto& document : documents) {
    const auto span = document.root.loc();
    if (!cursor.after_line(span.start) && !cursor.before_line(span.end))
      return &document;
  }
  return documents.empty() ? nullptr : &documents.front();
}

} // namespace document_keys

namespace completion_items {

CompletionItems merge_completions(CompletionItems first, CompletionItems second) {
  CompletionItems out;
  std::unordered_set<std::string> taken;
  for (auto* list : {&second, &first}) {
    for (auto& item : *list) {
      if (out.size() >= limits::max_items)
        return out;
      if (taken.insert(item.label).second)
        out.push_back(std::move(item));
    }
  }
  return out;
}

void collect_values_in_node(const Node& node, std::string_view key, const Cursor& cursor,
                            std::unordered_set<std::string_view>& seen, CompletionItems& items) {
  if (items.size() >= limits::max_items)
    return;
  if (const auto* m = node.get<Node::Mapping>()) {
    for (const auto& [k, value] : m->entries) {
      const auto* key_scalar = k.get<Node::Scalar>();
      const auto* value_scalar = value.get<Node::Scalar>();
      if (key_scalar != nullptr && key_scalar->value == key && value_scalar != nullptr &&
          !value_scalar->value.empty() && !cursor.on_line(key_scalar->loc.start) &&
          seen.insert(value_scalar->value.view()).second) {
        // A quoted or block value is a string and is offered as one; a plain value keeps the
        // type its text resolves to.
        const auto text = value_scalar->value.view();
        const bool as_string =
            value_scalar->style.kind != yaml_parser::ScalarStyle::Plain ||
            yaml_parser::schema::resolve_core_plain(text) == yaml_parser::schema::kStrTag;
        items.push_back(
            make_item(written_form::scalar(text, as_string), CompletionItemKind::Value));
        if (items.size() >= limits::max_items)
          return;
      }
      collect_values_in_node(value, key, cursor, seen, items);
    }
  } else if (const auto* s = node.get<Node::Sequence>()) {
    for (const auto& item : s->items)
      collect_values_in_node(item, key, cursor, seen, items);
  }
}

CompletionItems collect_values_for_key_ast(std::span<const yaml_parser::Document> documents,
                                           const Cursor& cursor, std::string_view key) {
  std::unordered_set<std::string_view> seen;
  CompletionItems items;
  for (const auto& document : documents)
    collect_values_in_node(document.root, key, cursor, seen, items);
  return items;
}

CompletionItems keys_to_items(std::span<const std::string_view> keys) {
  CompletionItems items;
  items.reserve(keys.size());
  for (const auto key : keys)
    // An empty key text is a key written as nothing (a null key): nobody types it.
    if (!key.empty())
      items.push_back(make_item(written_form::scalar(key, false), CompletionItemKind::Field));
  return items;
}

} // namespace completion_items
} // namespace completion
