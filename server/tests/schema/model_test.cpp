// The record itself: clone gives an independent copy of the record (its sub-schemas shared);
// absent and present-null stay apart.
#include "support.hpp"

#include "schema/model.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using schema_test::compile_text;
using schema_test::describe;

// Mixes values a copy could easily lose: a null default, an empty "examples", boolean sub-schemas,
// 1 beside 1.0, and a reference with no target, which stays as text.
const char* const rich = R"({
  "$id": "https://h.example/s.json", "type": ["object", "null"], "title": "T",
  "properties": {"a": {"type": "string", "default": null}, "b": {"enum": [1, 1.0, {"k": [null]}]}},
  "patternProperties": {"^x": {"const": {"deep": [1, 2]}}, "^a": true},
  "required": ["a"], "default": null, "examples": [],
  "prefixItems": [{"minimum": 1}], "items": {"maxLength": 3},
  "additionalProperties": false, "dependentRequired": {"a": ["b"]},
  "allOf": [{"not": {"type": "null"}}], "definitions": {"d": {"$ref": "#/nope"}},
  "unevaluatedProperties": {"type": "integer"}
})";

TEST(Model, CloneEqualsTheSourceAndOutlivesIt) {
  // the compiled schema owns the sub-schemas both copies link to
  const schema::SchemaPtr compiled = compile_text(rich);
  // The source is a heap-allocated clone so that the test can edit and destroy it while the
  // compiled record stays intact.
  auto source = std::make_unique<schema::JsonSchema>(compiled->clone());
  const std::string before = describe(*source);
  schema::JsonSchema copy = source->clone();
  EXPECT_EQ(describe(copy), before);

  // changing the source's own fields, then dropping it, leaves the copy as it was
  source->title = "changed";
  // Erasing drops only the source's link to "a". If both records shared one map, the copy would
  // lose the property too.
  source->properties->erase("a");
  source->pattern_properties->clear();
  source->required->push_back("z");
  source->default_value.reset();
  source.reset();
  EXPECT_EQ(describe(copy), before);

  // and the other way round
  schema::JsonSchema second = copy.clone();
  // The second clone was taken before these resets, so it must still match the text captured at
  // the start.
  copy.definitions.reset();
  copy.schema_type.reset();
  EXPECT_EQ(describe(second), before);
}

TEST(Model, CloneOfTheAllAbsentRecord) {
  const schema::JsonSchema empty;
  EXPECT_EQ(describe(empty.clone()), "{}");
  EXPECT_EQ(describe(*compile_text("true")), "{}");
}

TEST(Model, PresentNullIsNotAbsent) {
  const auto compiled = compile_text(R"({"default":null,"const":null})");
  const schema::JsonSchema copy = compiled->clone();
  // The first check asks whether the field is present, the second whether its value is JSON null;
  // a missing "default" fails the first.
  ASSERT_TRUE(copy.default_value);
  EXPECT_TRUE(copy.default_value->is_null());
  ASSERT_TRUE(copy.const_value);
  EXPECT_TRUE(copy.const_value->is_null());
  EXPECT_FALSE(copy.enum_values);
  EXPECT_FALSE(compile_text("{}")->default_value);
}

TEST(Model, JsonValuesKeepTheirNumberForm) {
  const auto compiled = compile_text(R"({"enum":[1,1.0,-1,-0]})");
  ASSERT_TRUE(compiled->enum_values);
  const json::Value& values = *compiled->enum_values;
  ASSERT_EQ(values.size(), 4u);
  EXPECT_TRUE(values[0].is_number_unsigned());
  EXPECT_TRUE(values[1].is_number_float());
  // The library's is_number_integer is also true for unsigned values, so the second condition is
  // needed to show that -1 is held as signed.
  EXPECT_TRUE(values[2].is_number_integer() && !values[2].is_number_unsigned());
  // -0 is held as a float, which can keep the sign that an integer zero would lose.
  EXPECT_TRUE(values[3].is_number_float());
}

} // namespace
