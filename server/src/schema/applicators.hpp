// Internal to the compiler: the keyword readers for everything that holds sub-schemas or
// structure (object, array, dependency, combinator, unevaluated and definition keywords). Each
// receives the schema object, the site its children compile at (the object's depth and the
// children's base) and writes only its own fields. Sub-schemas that compile to nothing are
// dropped; lists and maps are never stored empty.
#pragma once

#include "schema/compilation.hpp"
#include "schema/model.hpp"
#include "json/value.hpp"

#include <optional>
#include <utility>

namespace schema {

/// "properties", "minProperties", "maxProperties", "patternProperties" (in pattern byte order).
void parse_object_fields(const json::Value& members, const detail::Site& site,
                         detail::Compilation& compilation, JsonSchema& record);

/// "prefixItems", "items" (its array form fills `prefix_items` when "prefixItems" gave none),
/// "additionalItems" (only beside an array "items" and no "prefixItems" member at all),
/// "contains", the four item counts and "uniqueItems".
void parse_array_fields(const json::Value& members, const detail::Site& site,
                        detail::Compilation& compilation, JsonSchema& record);

/// The reading shared by "additionalProperties", "additionalItems" and "unevaluatedProperties":
/// missing (nullptr) gives nothing, false `Denied`, anything else its compiled schema or nothing.
std::optional<AdditionalProperties> parse_additional_properties(const json::Value* value,
                                                                const detail::Site& site,
                                                                detail::Compilation& compilation);

/// "dependencies", then "dependentRequired" and "dependentSchemas" (which replace entries of the
/// same name): the names map and the schemas map, each absent when empty.
std::pair<std::optional<NamesMap>, std::optional<SchemaMap>>
parse_dependencies(const json::Value& members, const detail::Site& site,
                   detail::Compilation& compilation);

/// "allOf", "anyOf", "oneOf", "not", "if", "then", "else" ("then" and "else" even without "if").
void parse_combinator_fields(const json::Value& members, const detail::Site& site,
                             detail::Compilation& compilation, JsonSchema& record);

/// "unevaluatedProperties", "unevaluatedItems", then "definitions" and "$defs"
/// merged with "$defs" winning.
void parse_extension_fields(const json::Value& members, const detail::Site& site,
                            detail::Compilation& compilation, JsonSchema& record);

/// The items of an array (nullptr or a non-array give nothing), compiled in index order; nothing
/// when no item compiles.
std::optional<SchemaList> parse_schema_array(const json::Value* value, const detail::Site& site,
                                             detail::Compilation& compilation);

/// The members of an object (nullptr or a non-object give nothing), compiled in name order;
/// nothing when no member compiles.
std::optional<SchemaMap> parse_definitions(const json::Value* value, const detail::Site& site,
                                           detail::Compilation& compilation);

} // namespace schema
