#include "completion/complete.hpp"

#include "completion/completion_drivers.hpp"
#include "completion/cursor_location.hpp"
#include "completion/document_candidates.hpp"
#include "completion/limits.hpp"
#include "completion/schema_completions.hpp"

namespace completion {

CompletionItems complete_at(std::span<const yaml_parser::Document> documents,
                            const yaml_parser::LineIndex& index, std::uint32_t offset,
                            const schema::JsonSchema* schema) {
  using Kind = CursorLocation::Kind;
  if (documents.empty())
    return {};
  const auto location = cursor_location::locate_cursor(documents, index, offset);
  const Cursor cursor(index, offset);
  CompletionItems items;
  switch (location.kind) {
  case Kind::OnKey:
    items = completion_drivers::complete_on_key(documents, cursor, location.key, location.path,
                                                *location.mapping, schema);
    break;
  case Kind::OnValue:
    items = completion_drivers::complete_on_value(documents, cursor, location.key, location.path,
                                                  schema);
    break;
  case Kind::InSequenceItem:
    items = completion_drivers::complete_in_sequence_item(location.path, *location.sequence,
                                                          *location.item, schema);
    break;
  case Kind::NewKeyInMapping: {
    const auto present = navigation::present_keys(*location.mapping, cursor);
    if (const auto* sub = completion_drivers::schema_with_properties_at(schema, location.path))
      return schema_completions::schema_key_completions(*sub, present);
    std::vector<std::string_view> keys;
    for (const auto key : navigation::collect_sibling_keys_ast(*location.mapping))
      if (!present.contains(key))
        keys.push_back(key);
    items = completion_items::keys_to_items(keys);
    break;
  }
  case Kind::InSequence: {
    KeyPath path = location.path;
    path.push_back(kItemSegment);
    if (const auto* sub = completion_drivers::schema_with_properties_at(schema, path))
      return schema_completions::schema_key_completions(*sub, KeySet{});
    items = completion_items::keys_to_items(
        navigation::collect_sequence_sibling_keys(*location.sequence).keys());
    break;
  }
  case Kind::NoLocation:
    break;
  }
  if (items.size() > limits::max_items)
    items.resize(limits::max_items);
  return items;
}

} // namespace completion
