// Shared reference targets and the record budget: a schema that refers to itself from many
// places compiles quickly into one record per schema object, its references linking back, and a
// compilation that would build too many records leaves further references unresolved.
#include "support.hpp"

#include "schema/compilation.hpp"
#include "schema/compile.hpp"
#include "schema/limits.hpp"
#include "schema/testing/meta_schema_shape.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using schema::JsonSchema;
using schema::SchemaPtr;
using schema_test::compile_text;
using schema_test::describe;
using schema_test::parse_json;

// Every direct child of a record.
std::vector<const JsonSchema*> children(const JsonSchema& s) {
  std::vector<const JsonSchema*> out;
  auto add = [&](const SchemaPtr& p) {
    if (p)
      out.push_back(p.get());
  };
  auto add_list = [&](const std::optional<schema::SchemaList>& l) {
    if (l)
      for (const auto& p : *l)
        add(p);
  };
  auto add_map = [&](const std::optional<schema::SchemaMap>& m) {
    if (m)
      for (const auto& [k, p] : *m)
        add(p);
  };
  auto add_additional = [&](const std::optional<schema::AdditionalProperties>& a) {
    if (a && a->schema())
      out.push_back(a->schema());
  };
  add(s.content_schema);
  add_map(s.properties);
  add(s.items);
  add_list(s.prefix_items);
  add(s.contains);
  add_additional(s.additional_properties);
  add_additional(s.additional_items);
  if (s.pattern_properties)
    for (const auto& [pattern, p] : *s.pattern_properties)
      add(p);
  add(s.property_names);
  add_list(s.all_of);
  add_list(s.any_of);
  add_list(s.one_of);
  add(s.not_schema);
  add(s.if_schema);
  add(s.then_schema);
  add(s.else_schema);
  add_map(s.dependent_schemas);
  add_map(s.definitions);
  add_additional(s.unevaluated_properties);
  add(s.unevaluated_items);
  return out;
}

std::size_t distinct_records(const JsonSchema& root) {
  std::unordered_set<const JsonSchema*> seen{&root};
  std::vector<const JsonSchema*> pending{&root};
  while (!pending.empty()) {
    const JsonSchema* s = pending.back();
    pending.pop_back();
    for (const JsonSchema* c : children(*s)) {
      if (seen.insert(c).second)
        pending.push_back(c);
    }
  }
  return seen.size();
}

const JsonSchema& property(const JsonSchema& s, const std::string& name) {
  return *s.properties->at(name);
}

TEST(Budget, MetaSchemaShapeCompilesFastIntoFewRecords) {
  const auto start = std::chrono::steady_clock::now();
  const SchemaPtr compiled = compile_text(schema::testing::meta_schema_shape);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(compiled);
  EXPECT_LT(elapsed, std::chrono::seconds(5)); // well under 0.01 s in a release build

  // one record per schema object at most: the references link, they copy nothing
  const json::Value doc = parse_json(schema::testing::meta_schema_shape);
  std::size_t objects = 0;
  std::vector<const json::Value*> pending{&doc};
  while (!pending.empty()) {
    const json::Value* at = pending.back();
    pending.pop_back();
    objects += at->is_object() ? 1 : 0;
    for (const json::Value& child : *at)
      if (child.is_structured())
        pending.push_back(&child);
  }
  EXPECT_LE(distinct_records(*compiled), objects);

  // "not" refers to the root: it is the root
  EXPECT_EQ(&property(*compiled, "not"), compiled.get());
  EXPECT_EQ(compiled->title, "Core schema meta-schema");
  // "additionalItems" and "contains" refer to the same target: one record
  EXPECT_EQ(&property(*compiled, "additionalItems"), &property(*compiled, "contains"));
  // the nonNegativeInteger definition through two references
  EXPECT_EQ(describe(property(*compiled, "maxLength")), "{type=integer, minimum=0}");
  EXPECT_EQ(describe(property(*compiled, "minLength")),
            "{all_of=[{type=integer, minimum=0}, {default=0}]}");
  EXPECT_EQ(property(*compiled, "maxLength").schema_type->value.index(), 0u);
}

TEST(Budget, ReferencesPastTheBudgetStayUnresolved) {
  const json::Value doc = parse_json(R"({
    "properties": {"a": {"$ref": "#/definitions/x"}, "b": {"$ref": "#/definitions/y"},
                   "c": {"$ref": "#/definitions/x"}},
    "definitions": {
      "x": {"properties": {"p0": {"type": "string"}, "p1": {"type": "string"},
                           "p2": {"type": "string"}}},
      "y": {"type": "number", "not": {"type": "string"}}}})");
  // x reserves 5 (its own object, the "properties" object and three properties), y 2
  schema::detail::Compilation compilation(7);
  const SchemaPtr compiled =
      compilation.compile(doc, schema::detail::Site{&doc, std::nullopt, nullptr, 0, std::nullopt});
  ASSERT_TRUE(compiled);
  // "a" reserves 5 for x and makes its record (1); "b" would need 2 more and stays a reference
  // (1 record); "c" is served by the record "a" made
  EXPECT_EQ(describe(property(*compiled, "a")),
            "{properties={p0:{type=string}, p1:{type=string}, p2:{type=string}}}");
  EXPECT_EQ(describe(property(*compiled, "b")), R"({ref="#/definitions/y"})");
  EXPECT_EQ(&property(*compiled, "c"), &property(*compiled, "a"));
  // definitions are no references: they compile whatever the budget
  EXPECT_EQ(describe(compiled->definitions->at("y")), "{type=number, not={type=string}}");
  EXPECT_EQ(compiled->definitions->at("x").get(), &property(*compiled, "a"));
}

// A root whose property "a" refers to "#/x", where "x" holds `objects` JSON objects (itself and
// the empty objects of its "const"), which is what resolving the reference reserves.
json::Value root_referring_to_objects(std::size_t objects) {
  std::string text = R"({"properties":{"a":{"$ref":"#/x"}},"x":{"const":[)";
  for (std::size_t i = 1; i < objects; ++i)
    text += i == 1 ? "{}" : ",{}";
  return parse_json(text + "]}}");
}

TEST(Budget, AReferenceThatFillsTheBudgetExactlyResolvesOneMoreDoesNot) {
  EXPECT_EQ(schema::limits::max_records_per_compilation, 200'000u);
  struct Case {
    std::size_t budget;
    std::size_t objects;
    bool resolved;
  };
  // the root's record is made after its children, so the reference sees none made yet
  const Case cases[] = {
      {6, 6, true},
      {6, 7, false},
      {200'000, 200'000, true},
      {200'000, 200'001, false},
  };
  for (const Case& c : cases) {
    const json::Value doc = root_referring_to_objects(c.objects);
    // The default budget is the one the server compiles with.
    schema::detail::Compilation compilation =
        c.budget == 200'000 ? schema::detail::Compilation() : schema::detail::Compilation(c.budget);
    const SchemaPtr compiled = compilation.compile(
        doc, schema::detail::Site{&doc, std::nullopt, nullptr, 0, std::nullopt});
    ASSERT_TRUE(compiled);
    const JsonSchema& a = property(*compiled, "a");
    EXPECT_EQ(!a.reference, c.resolved) << c.budget << " " << c.objects;
    EXPECT_EQ(a.const_value != nullptr, c.resolved) << c.budget << " " << c.objects;
    EXPECT_EQ(compilation.budget_refused(), !c.resolved) << c.budget << " " << c.objects;
  }
}

TEST(Budget, ATargetReferencedFromEveryLevelIsBuiltOnce) {
  // Each of the 1000 properties of "big" refers back to "big", and a chain of 29 levels refers
  // to "big" at each level: unrolled by depth this needed a copy of "big" per level.
  std::string big = R"({"properties":{)";
  for (int i = 0; i < 1000; ++i) {
    big += (i ? "," : "") + ("\"p" + std::to_string(i) +
                             R"(":{"type":"string","not":{"$ref":"#/definitions/big"}})");
  }
  big += "}}";
  std::string chain = R"({"type":"object"})";
  for (int i = 0; i < 29; ++i) {
    chain = R"({"properties":{"big":{"$ref":"#/definitions/big"},"next":)" + chain + "}}";
  }
  const json::Value doc =
      parse_json(chain.substr(0, chain.size() - 1) + R"(,"definitions":{"big":)" + big + "}}");
  schema::detail::Compilation compilation(20'000);
  const SchemaPtr compiled =
      compilation.compile(doc, schema::detail::Site{&doc, std::nullopt, nullptr, 0, std::nullopt});
  ASSERT_TRUE(compiled);
  EXPECT_FALSE(compilation.budget_refused());
  // one record per schema object of the document (2,062 objects, 1,000 of them references)
  EXPECT_LE(distinct_records(*compiled), 1'062u);
  const JsonSchema* level = compiled.get();
  const JsonSchema* target = &property(*level, "big");
  for (int k = 0; k < 29; ++k, level = &property(*level, "next")) {
    EXPECT_EQ(&property(*level, "big"), target) << k;
  }
  EXPECT_EQ(property(*target, "p999").not_schema.get(), target);
}

TEST(Budget, SharingDoesNotLeakBetweenCompilations) {
  const json::Value doc = parse_json(R"({"properties":{"a":{"$ref":"#/definitions/d"}},
                                         "definitions":{"d":{"type":"string"}}})");
  const SchemaPtr one = schema::parse_schema_with_root(doc, doc, std::nullopt, nullptr, 0);
  const SchemaPtr two = schema::parse_schema_with_root(doc, doc, std::nullopt, nullptr, 0);
  EXPECT_NE(one->properties->at("a").get(), two->properties->at("a").get());
  EXPECT_EQ(describe(one), describe(two));
}

} // namespace

namespace {

// Each target is one record, so a compilation builds no more records than the document has
// schema objects, and two compilations of one document read the same.
TEST(Sharing, OneRecordPerSchemaObject) {
  const std::vector<std::string> cases = {
      R"({"properties":{"a":{"$ref":"#"},"b":{"$ref":"#"}}})",
      R"({"not":{"$ref":"#"},"allOf":[{"$ref":"#/not"},{"$ref":"#"}]})",
      R"({"definitions":{"x":{"not":{"not":{"type":"string"}}}},
          "properties":{"a":{"$ref":"#/definitions/x"},"r":{"$ref":"#"}},
          "items":{"items":{"$ref":"#/definitions/x"}}})",
      // the same node reached through "#" and through a pointer into it
      R"({"properties":{"a":{"properties":{"b":{"$ref":"#/properties/a"}}},"c":{"$ref":"#"}}})",
      // identifiers: a target compiles with the base it has where it stands
      R"({"$id":"https://h.example/r.json","definitions":{"d":{"$id":"d.json",
          "properties":{"e":{"$ref":"#/definitions/d"}}}},"anyOf":[{"$ref":"#/definitions/d"}]})",
      // anchors and "$dynamicRef"
      R"({"$defs":{"n":{"$anchor":"n","items":{"$dynamicRef":"#n"},"not":{"$ref":"#"}}},
          "oneOf":[{"$ref":"#n"},{"$ref":"#/$defs/n/items"}]})",
  };
  for (const std::string& text : cases) {
    const json::Value doc = parse_json(text);
    const schema::detail::Site site{&doc, std::nullopt, nullptr, 0, std::nullopt};
    schema::detail::Compilation first;
    schema::detail::Compilation second;
    const SchemaPtr a = first.compile(doc, site);
    const SchemaPtr b = second.compile(doc, site);
    EXPECT_EQ(describe(a), describe(b)) << text;
    std::size_t objects = 0;
    std::vector<const json::Value*> pending{&doc};
    while (!pending.empty()) {
      const json::Value* at = pending.back();
      pending.pop_back();
      objects += at->is_object() && !at->empty() ? 1 : 0;
      for (const json::Value& child : *at)
        if (child.is_structured())
          pending.push_back(&child);
    }
    EXPECT_LE(first.records(), objects) << text;
    EXPECT_EQ(first.records(), second.records()) << text;
  }
}

} // namespace
