// Test support (tests, benchmarks, fuzz targets): a compiled record written out compactly, so
// that table tests compare one line and two compilations can be compared as text.
// Present fields only, in declaration order, as name=value; sub-schemas in braces, maps with
// sorted keys, JSON values as compact JSON, "false" for AdditionalProperties::Denied.
// Example: {type=string, properties={a:{ref="#"}}, additional_properties=false}. A record met
// again inside itself is written "^n", the record n levels up: {properties={a:^1}}.
#pragma once

#include "schema/model.hpp"

#include <string>

namespace schema::testing {

std::string describe(const schema::JsonSchema& schema);
/// "nothing" for nullptr. O(size of the tree as if unrolled down to the first repeat on each
/// path): shared records are written out at each place they occur.
std::string describe(const schema::SchemaPtr& schema);

} // namespace schema::testing
