// Schemas that refer to themselves: every reference to a target is one shared record, so the
// record graph holds cycles. Validation follows them to any depth of the document and gives the
// same answer at every level; cycles that do not descend into the document (allOf back to the
// root, unevaluated keywords over such branches) end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validation_fixture.hpp"

namespace {

// A group holds groups and leaves; a leaf allows only "test".
constexpr const char* kTree = R"({"$ref": "#/definitions/group", "definitions": {
  "group": {"type": "object", "required": ["children"], "additionalProperties": false,
            "properties": {"children": {"type": "array", "items": {"oneOf": [
              {"$ref": "#/definitions/group"}, {"$ref": "#/definitions/leaf"}]}}}},
  "leaf": {"type": "object", "required": ["test"], "additionalProperties": false,
           "properties": {"test": {"type": "string"}}}}})";

// `levels` groups around `leaf`, in flow style.
std::string tree(int levels, const std::string& leaf) {
  std::string text = leaf;
  for (int i = 1; i < levels; ++i)
    text = "{children: [" + text + "]}";
  return "children: [" + text + "]";
}

std::vector<std::string> messages(const std::string& yaml, const std::string& schema) {
  std::vector<std::string> out;
  for (const auto& d : kavex_test::validate_text(yaml, schema))
    out.push_back(d.message.str());
  return out;
}

TEST(RecursiveRefs, DepthDoesNotChangeTheAnswer) {
  const std::string no_match = "Value at children[0] does not match any of the 2 oneOf schemas";
  struct Row {
    std::string yaml;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {tree(1, "{test: a}"), {}},
      {tree(6, "{test: a}"), {}},
      {tree(10, "{test: a}"), {}},
      {tree(21, "{test: a}"), {}},
      {tree(1, "{test: a, extra: 1}"), {no_match}},
      {tree(6, "{test: a, extra: 1}"), {no_match}},
      {tree(10, "{test: a, extra: 1}"), {no_match}},
      {tree(21, "{test: a, extra: 1}"), {no_match}},
      {tree(10, "{test: 5}"), {no_match}},
      {tree(10, "{}"), {no_match}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(messages(row.yaml, kTree), row.expected) << row.yaml;
}

TEST(RecursiveRefs, CyclesThatDoNotDescendEnd) {
  struct Row {
    std::string yaml;
    std::string schema;
    std::vector<std::string> expected;
  };
  // "n" evaluates "a" and, through a cycle of allOf, nothing more
  const std::string evaluated = R"({"$defs": {"n": {"allOf": [{"$ref": "#/$defs/n"}],
      "properties": {"a": {}}, "prefixItems": [{}]}}, "allOf": [{"$ref": "#/$defs/n"}],)";
  const std::vector<Row> rows = {
      {"a", R"({"type": "string", "allOf": [{"$ref": "#"}]})", {}},
      {"5",
       R"({"type": "string", "allOf": [{"$ref": "#"}]})",
       {"Value at <root> does not match type: expected string, got integer"}},
      {"a", R"({"anyOf": [{"$ref": "#"}, {"type": "string"}]})", {}},
      {"{a: 1, b: 2}",
       evaluated + R"("unevaluatedProperties": false})",
       {"Unevaluated property 'b' is not allowed at <root>"}},
      {"[1, 2]",
       evaluated + R"("unevaluatedItems": {"type": "string"}})",
       {"Value at [1] does not match type: expected string, got integer"}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(messages(row.yaml, row.schema), row.expected) << row.schema;
}

} // namespace
