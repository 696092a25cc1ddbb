// The schema compiler: a JSON value in, a compiled `JsonSchema` out, or nothing when the value
// is not a schema. Reads the keywords of all editions side by side and reports nothing: a
// keyword it cannot use is left out. Local references are resolved inside the same call.
#pragma once

#include "schema/cache.hpp"
#include "schema/model.hpp"
#include "json/value.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace schema {

/// Compiles `value`, a schema found at nesting `depth` below the document the load started from
/// (0 for a whole document), inside the document `root`. `base` is the URI "$ref" and "$id" are
/// resolved against (and the URI of `root` itself); `context` holds the documents the load has
/// downloaded (references to other documents resolve only among them, read only: the compiler
/// never downloads; nullptr leaves them unresolved). Neither `value` nor `root` is changed;
/// both must outlive the call only.
///
/// Nothing (nullptr) for a value at depth above 32, null, a number, a string or an array; the
/// all-absent record for true and {}; for false the record holding only `not_schema` (the
/// all-absent record), which refuses every instance. Depth counts plain nesting: a reference is
/// followed at any depth, and its target is compiled once, at depth 0, and shared by every
/// reference to it (a schema that refers to itself is a cycle of records), so a schema reads the
/// same however deep it is used. Annotations beside a reference (title, description, default,
/// examples, deprecated) replace the target's in a copy of its record; its other siblings are
/// not read. The work is bounded by the size of the documents, and at most
/// `limits::max_records_per_compilation` records plus one per object of `value` are built (past
/// the budget, references stay reference-only records). The result owns every record reachable
/// from it. Never throws except bad_alloc.
SchemaPtr parse_schema_with_root(const json::Value& value, const json::Value& root,
                                 std::optional<std::string_view> base, const ParseContext* context,
                                 std::uint64_t depth);

/// The value of "type": a string gives `Single`, an array its string items as `Multiple` (other
/// items skipped); an array without strings and any other value give nothing.
std::optional<SchemaType> parse_type(const json::Value& value);

} // namespace schema
