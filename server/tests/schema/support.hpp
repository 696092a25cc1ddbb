// Test helpers: JSON text in, parsed value or compiled schema out; failures fail the test.
#pragma once

#include "schema/model.hpp"
#include "schema/testing/describe.hpp"
#include "json/value.hpp"

#include <string_view>

namespace schema_test {

using schema::testing::describe;

/// Parses `text` (which must be JSON) and compiles it as a whole document at depth 0.
schema::SchemaPtr compile_text(std::string_view text);

/// Parses `text`, which must be JSON; fails the current test otherwise.
json::Value parse_json(std::string_view text);

} // namespace schema_test
