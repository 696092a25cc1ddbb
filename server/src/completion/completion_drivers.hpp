// One driver per cursor case that mixes document and schema candidates: on a key, on a value,
// in a sequence item. (A new key in a mapping and a place in a sequence are answered by
// `complete_at` itself.)
#pragma once

#include <span>
#include <string_view>

#include "completion/cursor_location.hpp"
#include "completion/item.hpp"
#include "schema/model.hpp"
#include "yaml_parser/node.hpp"

namespace completion::completion_drivers {

/// The sub-schema at `path` when it has properties (in itself or in a branch); nullptr when
/// there is no schema, the path does not resolve or nothing there has properties.
const schema::JsonSchema* schema_with_properties_at(const schema::JsonSchema* schema,
                                                    std::span<const std::string_view> path);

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
CompletionItems complete_in_sequence_item(const KeyPath& path,
                                          const yaml_parser::Node::Sequence& sequence,
                                          const yaml_parser::Node& item,
                                          const schema::JsonSchema* schema);

} // namespace completion::completion_drivers
