// One driver per cursor case that mixes document and schema candidates: on a key, on a value,
// in a sequence item. (A new key in a mapping and a place in a sequence are answered by
// `complete_at` itself.)
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "completion/cursor_location.hpp"
#include "completion/item.hpp"
#include "completion/schema_completions.hpp"
#include "schema/model.hpp"
#include "yaml_parser/node.hpp"

namespace completion::completion_drivers {

/// The nodes `path` passes through in the document at the cursor (see
/// `schema_completions::PathNodes`): a key segment takes the value of the last entry with that
/// key that starts at or before the cursor, "[]" the last item that does.
std::vector<const yaml_parser::Node*> path_nodes(std::span<const yaml_parser::Document> documents,
                                                 const Cursor& cursor,
                                                 std::span<const std::string_view> path);

/// The sub-schemas at `path` that have properties (in themselves or in a branch), alternatives
/// the document rules out passed over; empty when there is no schema, the path does not resolve
/// or nothing there has properties.
schema_completions::SchemaCandidates
schema_with_properties_at(const schema::JsonSchema* schema, std::span<const std::string_view> path,
                          std::span<const yaml_parser::Document> documents, const Cursor& cursor);

/// On the key `typed` of `mapping` at `path`: the keys the mapping (or, for an item of a
/// sequence, every item of that sequence) uses besides `typed`, merged with the schema's
/// properties, schema items first.
CompletionItems complete_on_key(std::span<const yaml_parser::Document> documents,
                                const Cursor& cursor, std::string_view typed, const KeyPath& path,
                                const yaml_parser::Node::Mapping& mapping,
                                const schema::JsonSchema* schema);

/// On the value of `key` in the mapping at `path`: the schema's enum or booleans there, else the
/// values the key has elsewhere in the document.
CompletionItems complete_on_value(std::span<const yaml_parser::Document> documents,
                                  const Cursor& cursor, std::string_view key, const KeyPath& path,
                                  const schema::JsonSchema* schema);

/// In `item` of `sequence` at `path`: the keys other items use and the schema's item
/// properties, each without the keys the item already has.
CompletionItems complete_in_sequence_item(std::span<const yaml_parser::Document> documents,
                                          const Cursor& cursor, const KeyPath& path,
                                          const yaml_parser::Node::Sequence& sequence,
                                          const yaml_parser::Node& item,
                                          const schema::JsonSchema* schema);

} // namespace completion::completion_drivers
