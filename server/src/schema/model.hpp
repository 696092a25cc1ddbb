// The compiled form of one JSON Schema: one record type for editions 4, 6, 7, 2019-09 and
// 2020-12, with one optional field per keyword the server understands. Built by the compiler
// (compile.hpp), read by validation, completion, hover and the code lens. Records are immutable
// once compiled, so children are shared, never copied, and a schema that refers to itself is a
// cycle of records. Knows nothing of downloads or caches.
#pragma once

#include "json/value.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace schema {

struct JsonSchema;

/// A compiled sub-schema. Never changed after the compiler returns it, so one record may sit
/// under several parents (every use of one "$ref" target shares it), its own descendants
/// included. The pointer the compiler returns owns every record reachable from it; the links
/// inside records own nothing (so cycles leak nothing): a sub-schema is alive as long as the
/// compiled schema it was reached from. Where a field holds a `SchemaPtr`, nullptr means
/// "absent". Readers that walk the graph beyond one path bound their walk (records seen, depth).
using SchemaPtr = std::shared_ptr<const JsonSchema>;

/// A JSON value copied out of the schema text, immutable and shared like the records.
/// Where a field holds a `JsonPtr`, nullptr means "absent"; a pointer to a JSON null is a
/// present null.
using JsonPtr = std::shared_ptr<const json::Value>;

using SchemaList = std::vector<SchemaPtr>;
/// Hash maps: iteration order is unspecified; readers that need an order impose one.
using SchemaMap = std::unordered_map<std::string, SchemaPtr>;
using NamesMap = std::unordered_map<std::string, std::vector<std::string>>;

/// The value of "type": names exactly as written, never checked against the seven JSON types.
struct SchemaType {
  struct Single {
    std::string name;
  };
  /// At least one name; only names that were JSON strings, in written order. An array of one
  /// string stays `Multiple`.
  struct Multiple {
    std::vector<std::string> names;
  };
  std::variant<Single, Multiple> value;
};

/// The value of "additionalProperties", "additionalItems" and "unevaluatedProperties", the
/// keywords whose false reports as "not allowed" rather than through the "not" record.
struct AdditionalProperties {
  /// The JSON value false: nothing more is allowed.
  struct Denied {};
  /// Any schema; true gives the all-absent record. `schema` is never nullptr.
  struct Schema {
    SchemaPtr schema;
  };
  std::variant<Denied, Schema> value;

  bool is_denied() const { return std::holds_alternative<Denied>(value); }
  /// The schema of the `Schema` case, nullptr for `Denied`.
  const JsonSchema* schema() const {
    const auto* s = std::get_if<Schema>(&value);
    return s != nullptr ? s->schema.get() : nullptr;
  }
};

/// One compiled schema. Every field is optional: absent means the keyword was not given or its
/// value could not be used. Invariants the compiler guarantees:
/// - a record with `reference` present has no other field present (an unresolved "$ref");
/// - the all-absent record is the form of true and of {} and allows everything;
/// - false is the record holding only `not_schema`, the all-absent record: it refuses everything;
/// - `prefix_items`, `pattern_properties`, the combinator lists and the four maps are absent or
///   non-empty; `required`, `enum_values` and `examples` may be present and empty;
/// - at most one of `exclusive_minimum` / `exclusive_minimum_flag` (same for the maximum);
/// - `additional_items` only when "items" was an array and "prefixItems" was not written;
/// - counts come only from JSON numbers written as non-negative integers;
/// - the graph is finite but may hold cycles: a "$ref" is a link to its target's record.
struct JsonSchema {
  std::optional<std::string> id; ///< "$id" else "id", resolved against the parent's base
  std::optional<SchemaType> schema_type;
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> format;
  std::optional<std::string> content_encoding;
  std::optional<std::string> content_media_type;
  SchemaPtr content_schema;
  std::optional<SchemaMap> properties;
  std::optional<std::vector<std::string>> required;
  JsonPtr enum_values;   ///< a JSON array: the "enum" items in order (may be empty)
  JsonPtr default_value; ///< "default"; a JSON null is a present value
  JsonPtr examples;      ///< a JSON array: the "examples" items in order (may be empty)
  SchemaPtr items;       ///< "items" in schema form: every item
  std::optional<SchemaList> prefix_items; ///< "prefixItems", else "items" in array form
  SchemaPtr contains;
  std::optional<std::uint64_t> min_items;
  std::optional<std::uint64_t> max_items;
  std::optional<std::uint64_t> max_contains;
  std::optional<std::uint64_t> min_contains;
  std::optional<bool> unique_items;
  std::optional<AdditionalProperties> additional_properties;
  std::optional<AdditionalProperties> additional_items;
  std::optional<std::uint64_t> min_properties;
  std::optional<std::uint64_t> max_properties;
  /// (pattern text, schema) in ascending byte order of the patterns.
  std::optional<std::vector<std::pair<std::string, SchemaPtr>>> pattern_properties;
  SchemaPtr property_names;
  std::optional<SchemaList> all_of;
  std::optional<SchemaList> any_of;
  std::optional<SchemaList> one_of;
  SchemaPtr not_schema;
  SchemaPtr if_schema;
  SchemaPtr then_schema;                ///< kept even without "if"
  SchemaPtr else_schema;                ///< kept even without "if"
  std::optional<std::string> reference; ///< only in the record of an unresolved "$ref"
  std::optional<std::string> anchor;
  std::optional<std::string> dynamic_anchor;
  std::optional<std::string> pattern; ///< not compiled here; validation compiles it
  std::optional<double> minimum;
  std::optional<double> maximum;
  std::optional<std::uint64_t> min_length;    ///< in characters, counted at validation
  std::optional<std::uint64_t> max_length;    ///< in characters, counted at validation
  std::optional<double> exclusive_minimum;    ///< "exclusiveMinimum" given as a number
  std::optional<double> exclusive_maximum;    ///< "exclusiveMaximum" given as a number
  std::optional<bool> exclusive_minimum_flag; ///< boolean form: makes `minimum` exclusive
  std::optional<bool> exclusive_maximum_flag; ///< boolean form: makes `maximum` exclusive
  std::optional<double> multiple_of;
  JsonPtr const_value;                        ///< "const"; a JSON null is a present value
  std::optional<NamesMap> dependent_required; ///< lists may be empty
  std::optional<SchemaMap> dependent_schemas;
  std::optional<SchemaMap> definitions; ///< "definitions" and "$defs" merged, "$defs" winning
  std::optional<bool> deprecated;
  std::optional<AdditionalProperties> unevaluated_properties;
  SchemaPtr unevaluated_items;

  /// An independent copy of this record's own fields. Children and JSON values are immutable and
  /// shared, so the copy costs one record, not the whole graph, and nothing done to either record
  /// (its own fields changed, or the record dropped) is seen through the other. The children
  /// stay alive as long as the compiled schema this record came from: keep that one too.
  JsonSchema clone() const { return *this; }
};

} // namespace schema
