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
/// document `root`, whose own URI is `document_base`. The target compiles at depth 0 with the
/// base it has in its document (`target_base`) and with `context`, whatever the depth of the
/// reference: a schema reads the same wherever it is referenced from. A chain of references is
/// followed to its end; one that comes back to itself ends in a reference-only record. A
/// reference to another document resolves only among the documents of `context` (read only;
/// nothing is downloaded); without one it gives nothing. Nothing when the reference leads to
/// nothing or to a value that is not a schema.
SchemaPtr resolve_ref(std::string_view reference, const json::Value& root,
                      std::optional<std::string_view> base, const ParseContext* context,
                      std::optional<std::string_view> document_base = std::nullopt);

/// The place `fragment` (the text after "#") names in `document`: "" the document, "/..." a
/// JSON Pointer, anything else an anchor (`find_anchor_in_value`); nullptr when there is none.
const json::Value* locate_fragment(std::string_view fragment, const json::Value& document);

/// The base a target named by `fragment` inside `document` compiles with: `document_base` (the
/// document's URI) changed by the "$id" (else "id") of each object on the JSON Pointer's way
/// down, the target's own excluded (the compiler applies that). An anchor or "" gets the
/// document's base changed by the root's "$id" when the target is not the root.
std::optional<std::string> target_base(std::string_view fragment, const json::Value& document,
                                       std::optional<std::string_view> document_base);

/// The first object inside `value` (depth first, an object before its members, members in key
/// byte order, array items in order) whose "$anchor" or "$dynamicAnchor" is the string `name`,
/// byte for byte, or nullptr. Searches everything, "enum" and "default" values included.
/// Iterative; O(size of `value`).
const json::Value* find_anchor_in_value(std::string_view name, const json::Value& value);

} // namespace schema
