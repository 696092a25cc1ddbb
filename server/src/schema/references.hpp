// Reference resolution: "$ref" / "$dynamicRef" text to a compiled target, and the anchor search.
// Local references ("#", "#/json/pointer", "#anchor") resolve in the document being compiled;
// references to other documents need a load's context and its downloads, and resolve to
// nothing without them. Nothing is reported: every failure yields nothing.
#pragma once

#include "schema/cache.hpp"
#include "schema/model.hpp"
#include "json/value.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace schema {

/// Resolves `reference` (exactly as written; no percent-decoding) found in a schema of the
/// document `root`. `depth` is the referring schema's depth + 1: above 32 gives nothing, and the
/// target compiles at `depth` + 1, so a local reference resolves only for depth 31 or less.
/// A local target compiles without base and context, so references inside it that name other
/// documents resolve to nothing. A reference to another document needs `context`; without
/// one it gives nothing.
SchemaPtr resolve_ref(std::string_view reference, const json::Value& root,
                      std::optional<std::string_view> base, ParseContext* context,
                      std::uint64_t depth);

/// The first object inside `value` (depth first, an object before its members, members in key
/// byte order, array items in order) whose "$anchor" or "$dynamicAnchor" is the string `name`,
/// byte for byte, or nullptr. Searches everything, "enum" and "default" values included.
/// Iterative; O(size of `value`).
const json::Value* find_anchor_in_value(std::string_view name, const json::Value& value);

} // namespace schema
