// What the associated JSON Schema offers at a key path: the sub-schema that applies there, its
// property names (through allOf, anyOf and oneOf, under the branch budgets), one snippet that
// inserts every missing required property, and the values of an enum, a const or the two
// booleans (through the branches as well).
// Reads the compiled records only; no state, nothing fails.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "completion/item.hpp"
#include "completion/key_set.hpp"
#include "schema/model.hpp"
#include "yaml_parser/node.hpp"

namespace completion::schema_completions {

/// The sub-schemas that apply at a key path, each record once; empty when the path does not
/// resolve. Usually one; several where alternatives (anyOf, oneOf) that the document does not rule
/// out all describe the path.
using SchemaCandidates = std::vector<const schema::JsonSchema*>;

/// The nodes a key path passes through in the document: `nodes[i]` is the node the first i
/// segments lead to, nullptr where the document has none. Levels past its end rule out nothing.
using PathNodes = std::span<const yaml_parser::Node* const>;

/// The sub-schemas that apply at `path`. A segment is looked up in `properties` first; only
/// when that fails are the branches tried, at most 20 per level: allOf first, the first that
/// resolves the rest of the path answering; otherwise every branch of anyOf (else of oneOf) that
/// resolves the rest, passing over the branches that the mapping `nodes[i]` contradicts
/// (`schema_validation::contradicts`, the value of the path's own key there not looked at: it is
/// the one being edited), unless it contradicts them all. "[]" takes `items` and never searches
/// branches.
SchemaCandidates resolve_schema_path(const schema::JsonSchema& schema,
                                     std::span<const std::string_view> path, PathNodes nodes = {});

/// Whether the schema or any branch at any depth has a non-empty `properties` map.
bool schema_has_properties(const schema::JsonSchema& schema);

/// The property items of `schema` not named in `excluded`, then the "(all required)" snippet
/// when more than one required name of the schema itself is missing. At most 100 property
/// items, so at most 101 items.
CompletionItems schema_key_completions(const schema::JsonSchema& schema, const KeySet& excluded);

/// As above over several candidates: the property items of each, each label once, and the
/// snippet of the required names all of them share.
CompletionItems schema_key_completions(const SchemaCandidates& candidates, const KeySet& excluded);

/// Appends property items of the schema and its branches (20 levels, 20 branch visits per
/// level) until `items` holds 100. Names are not de-duplicated across branches.
void collect_schema_properties(const schema::JsonSchema& schema, const KeySet& excluded,
                               CompletionItems& items, std::size_t depth);

/// Adds every property name of the schema and of its branches (depth below 20) to `names`.
/// The names are views into the schema.
void collect_schema_properties_keys_inner(const schema::JsonSchema& schema, KeySet& names,
                                          std::size_t depth);

/// The values a record offers: its enum values and its const (arrays and objects skipped),
/// else "true" and "false" for the single type boolean; then those of its allOf, anyOf and
/// oneOf branches, under the branch budgets (20 per level, 20 levels). Each label once, in
/// that order.
CompletionItems schema_value_completions(const schema::JsonSchema& schema);

/// The values of every candidate, in order, each label once.
CompletionItems schema_value_completions(const SchemaCandidates& candidates);

/// The placeholder text of a required property in the snippet, by its single type name.
std::optional<std::string_view> snippet_default(const schema::JsonSchema& schema);

/// The type name, or the names joined with " | "; none without a type.
std::optional<std::string> type_text(const schema::JsonSchema& schema);

} // namespace completion::schema_completions
