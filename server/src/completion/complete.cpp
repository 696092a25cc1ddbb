/*
 * Answers a completion request by finding what the cursor stands on, then gathering candidates for
 * that kind of place. Places on a key, a value or an existing item go to drivers that combine
 * schema and document. The two places for something new try the schema first and return early when
 * it has properties there. The other paths share the final cap and edit placement.
 */
#include "completion/complete.hpp"

#include "completion/completion_drivers.hpp"
#include "completion/cursor_location.hpp"
#include "completion/document_candidates.hpp"
#include "completion/item_edits.hpp"
#include "completion/limits.hpp"
#include "completion/schema_completions.hpp"

namespace completion {

CompletionItems complete_at(std::span<const yaml_parser::Document> documents,
                            const yaml_parser::LineIndex& index, std::uint32_t offset,
                            const schema::JsonSchema* schema) {
  using Kind = CursorLocation::Kind;
  const auto location = cursor_location::locate_cursor(documents, index, offset);
  const Cursor cursor(index, offset);
  CompletionItems items;
  switch (location.kind) {
  case Kind::OnKey:
    // Dereferencing is sound because the locator sets the mapping whenever it reports a key;
    // likewise the sequence and item for a sequence item.
    items = completion_drivers::complete_on_key(documents, cursor, location.key, location.path,
                                                *location.mapping, schema);
    break;
  case Kind::OnValue:
    items = completion_drivers::complete_on_value(documents, cursor, location.key, location.path,
                                                  schema);
    break;
  case Kind::InSequenceItem:
    items = completion_drivers::complete_in_sequence_item(
        documents, cursor, location.path, *location.sequence, *location.item, schema);
    break;
  case Kind::NewKeyInMapping: {
    if (const auto subs =
            completion_drivers::schema_with_properties_at(schema, location.path, documents, cursor);
        !subs.empty()) {
      // Without a mapping yet (an empty value, an empty document) nothing is present.
      const auto present = location.mapping != nullptr
                               ? document_keys::present_keys(*location.mapping, cursor)
                               : KeySet{};
      items = schema_completions::schema_key_completions(subs, present);
      // Returning here skips the cap below, which would cut a 101st item off the end of the list.
      item_edits::place(location, cursor, items);
      return items;
    }
    // The document alone offers nothing here: the only keys it knows for this mapping are the
    // mapping's own, and a second one would be a duplicate key.
    break;
  }
  case Kind::InSequence: {
    // The location's path names the sequence itself, while the properties wanted are those of its
    // items: a path of "steps" becomes "steps", "[]".
    KeyPath path = location.path;
    path.push_back(kItemSegment);
    if (const auto subs =
            completion_drivers::schema_with_properties_at(schema, path, documents, cursor);
        !subs.empty()) {
      // The item does not exist yet, so it has no keys to exclude.
      items = schema_completions::schema_key_completions(subs, KeySet{});
      item_edits::place(location, cursor, items);
      return items;
    }
    // The predicate accepts every key for the same reason; the limit stops the search early.
    items = completion_items::keys_to_items(document_keys::first_sequence_sibling_keys(
        *location.sequence, limits::max_items, [](std::string_view) { return true; }));
    break;
  }
  case Kind::NoLocation:
    break;
  }
  // Cutting the tail drops document items before schema ones, since merged lists put the schema's
  // first. Doing it before placement means no edits are made for dropped items.
  if (items.size() > limits::max_items)
    items.resize(limits::max_items);
  item_edits::place(location, cursor, items);
  return items;
}

} // namespace completion
