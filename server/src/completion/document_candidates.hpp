// What the document itself offers: the keys it already uses nearby (`document_keys`) and the values
// the same key has elsewhere (`completion_items`), plus the merge of two item lists.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "completion/cursor_location.hpp"
#include "completion/item.hpp"
#include "completion/key_set.hpp"
#include "yaml_parser/node.hpp"

namespace completion::document_keys {

/// The texts of the mapping's scalar keys that do not start on the cursor's line (the key being
/// typed there does not count as present).
KeySet present_keys(const yaml_parser::Node::Mapping& mapping, const Cursor& cursor);

/// The texts of the scalar keys of every mapping item of the sequence.
KeySet collect_sequence_sibling_keys(const yaml_parser::Node::Sequence& sequence);

/// The first `wanted` distinct non-empty texts of the scalar keys of the sequence's mapping items
/// (in the order of `collect_sequence_sibling_keys`) for which `keep` holds. Only the texts kept
/// are remembered, and the walk stops once it has `wanted`: the cost does not grow with the keys
/// an answer of at most 100 items could never show. O(keys read).
std::vector<std::string_view>
first_sequence_sibling_keys(const yaml_parser::Node::Sequence& sequence, std::size_t wanted,
                            const std::function<bool(std::string_view)>& keep);

/// The same over the mapping's own scalar keys (the order of `collect_sibling_keys_ast`).
std::vector<std::string_view> first_sibling_keys(const yaml_parser::Node::Mapping& mapping,
                                                 std::size_t wanted,
                                                 const std::function<bool(std::string_view)>& keep);

/// The texts of the mapping's scalar keys in entry order, duplicates kept.
std::vector<std::string_view> collect_sibling_keys_ast(const yaml_parser::Node::Mapping& mapping);

/// The document whose root's lines cover the cursor's line; the first one when none does;
/// nullptr for no documents.
const yaml_parser::Document* document_at_cursor(std::span<const yaml_parser::Document> documents,
                                                const Cursor& cursor);

} // namespace completion::document_keys

namespace completion::completion_items {

/// Items of `second`, then of `first`, each label once (the earliest wins), at most 100.
CompletionItems merge_completions(CompletionItems first, CompletionItems second);

/// The values that `key` has anywhere in the documents, each text once, in document order, each
/// labelled as it is written into the text (`written_form::scalar`)
/// (entries whose key starts on the cursor's line, empty values and collections left out). At
/// most 100: no answer holds more.
CompletionItems collect_values_for_key_ast(std::span<const yaml_parser::Document> documents,
                                           const Cursor& cursor, std::string_view key);

/// The walk of `collect_values_for_key_ast` below one node, appending to `items`.
void collect_values_in_node(const yaml_parser::Node& node, std::string_view key,
                            const Cursor& cursor, std::unordered_set<std::string_view>& seen,
                            CompletionItems& items);

/// One Field item per non-empty text, in the given order, written as `written_form::scalar`
/// writes a key.
CompletionItems keys_to_items(std::span<const std::string_view> keys);

} // namespace completion::completion_items
