/*
 * Turns JSON text into values or compiled schemas for tests; text that does not parse records a
 * non-fatal failure, and the helpers continue with a default json::Value.
 */
#include "support.hpp"

#include "schema/compile.hpp"
#include "json/parse.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace schema_test {

json::Value parse_json(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? std::move(*parsed) : json::Value();
}

schema::SchemaPtr compile_text(std::string_view text) {
  const json::Value document = parse_json(text);
  return schema::parse_schema_with_root(document, document, std::nullopt, nullptr, 0);
}

} // namespace schema_test
