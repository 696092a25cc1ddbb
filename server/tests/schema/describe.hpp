// Test support: a compiled record written out compactly, so that table tests compare one line.
// Present fields only, in declaration order, as name=value; sub-schemas in braces, maps with
// sorted keys, JSON values as compact JSON, "false" for AdditionalProperties::Denied.
// Example: {type=string, properties={a:{ref="#"}}, additional_properties=false}.
#pragma once

#include "json/value.hpp"
#include "schema/model.hpp"

#include <string>
#include <string_view>

namespace schema_test {

std::string describe(const schema::JsonSchema& schema);
/// "nothing" for nullptr.
std::string describe(const schema::SchemaPtr& schema);

/// Parses `text` (which must be JSON) and compiles it as a whole document at depth 0.
schema::SchemaPtr compile_text(std::string_view text);

/// Parses `text`, which must be JSON; fails the current test otherwise.
json::Value parse_json(std::string_view text);

} // namespace schema_test
