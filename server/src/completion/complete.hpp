// Completion at a position: where the cursor stands, then the candidates of the document and of
// the associated JSON Schema for that place. The entry point of the feature.
#pragma once

#include <cstdint>
#include <span>

#include "completion/item.hpp"
#include "schema/model.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace completion {

/// The items for byte `offset` of the text the documents were loaded from (`index` is its line
/// index), with the document's compiled schema or nullptr. Empty when the place offers nothing
/// (always for a text that did not load). At most 100 items, except the two answers made only of
/// schema items (a new key in a mapping, a new item in a sequence), which hold up to 101: 100
/// properties and the "(all required)" snippet. Every item carries its text edit (see
/// `item_edits`): accepted at the cursor, it leaves a text that still loads, once a key item is
/// followed by ": ". No state, never fails.
CompletionItems complete_at(std::span<const yaml_parser::Document> documents,
                            const yaml_parser::LineIndex& index, std::uint32_t offset,
                            const schema::JsonSchema* schema);

} // namespace completion
