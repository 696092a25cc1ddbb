// The compiler on single schema objects: which values compile, "$ref" replacing its object,
// "$dynamicRef", identifiers and bases, the scalar keywords and the depth limit.
#include "support.hpp"

#include "schema/compile.hpp"
#include "schema/limits.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using schema_test::compile_text;
using schema_test::describe;
using schema_test::parse_json;

struct Case {
  std::string schema;
  std::string compiled;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(describe(compile_text(c.schema)), c.compiled) << c.schema;
  }
}

TEST(Compile, WhichValuesCompile) {
  check({
      {"true", "{}"},
      {"{}", "{}"},
      {"false", "{not={}}"},
      {"null", "nothing"},
      {"0", "nothing"},
      {R"("string")", "nothing"},
      {R"([{"type":"string"}])", "nothing"},
      {R"({"$schema":"http://json-schema.org/draft-07/schema#","x-unknown":1})", "{}"},
  });
}

TEST(Compile, RefReplacesItsObject) {
  check({
      // unresolved: only the reference text, the siblings are not read
      {R"({"$ref":"#/definitions/missing","type":"string","definitions":{}})",
       R"({ref="#/definitions/missing"})"},
      // resolved: the target's record; of the siblings only an annotation is kept (the "$id"
      // is not read)
      {R"({"properties":{"a":{"$ref":"#/definitions/s","description":"kept","$id":"x"}},
           "definitions":{"s":{"type":"string"}}})",
       R"({properties={a:{type=string, description="kept"}}, definitions={s:{type=string}}})"},
      // a "$ref" that is not a string is ignored
      {R"({"$ref":5,"type":"string"})", "{type=string}"},
      // a reference to another document, without a load context
      {R"({"$ref":"other.json#/x","type":"string"})", R"({ref="other.json#/x"})"},
      {R"({"$ref":"","type":"string"})", R"({ref=""})"},
  });
}

TEST(Compile, DynamicRefResolvesLikeRefOrIsIgnored) {
  check({
      {R"({"$dynamicRef":"#missing","type":"string"})", "{type=string}"},
      {R"({"properties":{"a":{"$dynamicRef":"#node","type":"string"}},
           "$defs":{"n":{"$dynamicAnchor":"node","type":"object"}}})",
       R"({properties={a:{type=object, dynamic_anchor="node"}}, )"
       R"(definitions={n:{type=object, dynamic_anchor="node"}}})"},
      // "$ref" wins over "$dynamicRef"
      {R"({"$ref":"#/nope","$dynamicRef":"#","type":"string"})", R"({ref="#/nope"})"},
  });
}

TEST(Compile, IdentifierRules) {
  check({
      // a "$id" that is not a string hides a string "id": no identifier at all
      {R"({"$id":5,"id":"http://a.example/s.json"})", "{}"},
      {R"({"id":"http://a.example/s.json"})", R"({id="http://a.example/s.json"})"},
      // absolute: stored as written, not normalised
      {R"({"$id":"HTTP://A.Example/s.json"})", R"({id="HTTP://A.Example/s.json"})"},
      // relative without a base: as written, and it becomes the children's base as written
      {R"({"$id":"defs.json","properties":{"a":{"$id":"a.json"}}})",
       R"({id="defs.json", properties={a:{id="a.json"}}})"},
      // relative under an absolute parent: resolved; the parent's fragment is not carried over
      {R"({"$id":"https://h.example/dir/root.json#frag",
           "properties":{"a":{"$id":"sub/a.json","items":{"$id":"../b.json#x"}}}})",
       R"({id="https://h.example/dir/root.json#frag", properties={a:{id="https://h.example/dir/sub/a.json", )"
       R"(items={id="https://h.example/dir/b.json#x"}}}})"},
  });
}

TEST(Compile, IdentifierResolvesAgainstTheBaseReceived) {
  const json::Value doc = parse_json(R"({"$id":"schemas/x.json","properties":{"a":{"$id":"#a"}}})");
  const auto compiled = schema::parse_schema_with_root(
      doc, doc, std::string_view("https://h.example/root/main.json"), nullptr, 0);
  EXPECT_EQ(describe(compiled),
            R"({id="https://h.example/root/schemas/x.json", )"
            R"(properties={a:{id="https://h.example/root/schemas/x.json#a"}}})");
  // a base that is not a URL: the identifier stays as written
  const auto odd =
      schema::parse_schema_with_root(doc, doc, std::string_view("not a url"), nullptr, 0);
  EXPECT_EQ(describe(odd), R"({id="schemas/x.json", properties={a:{id="#a"}}})");
}

TEST(Compile, ScalarKeywords) {
  check({
      {R"({"type":["string"]})", "{type=[string]}"},
      {R"({"type":["string",1,null,"nul"]})", "{type=[string,nul]}"},
      {R"({"type":[1,null]})", "{}"},
      {R"({"type":3})", "{}"},
      {R"({"type":"whatever"})", "{type=whatever}"},
      {R"({"minLength":3,"maxLength":0})", "{min_length=3, max_length=0}"},
      {R"({"minLength":5.0})", "{}"},
      {R"({"minLength":1e2})", "{}"},
      {R"({"minLength":-1})", "{}"},
      {R"({"minLength":-0})", "{}"},
      {R"({"minLength":"3"})", "{}"},
      {R"({"minLength":18446744073709551615})", "{min_length=18446744073709551615}"},
      {R"({"minimum":1e2,"maximum":-3,"multipleOf":-0.5})",
       "{minimum=100, maximum=-3, multiple_of=-0.5}"},
      {R"({"minimum":"1"})", "{}"},
      {R"({"exclusiveMinimum":true,"exclusiveMaximum":5})",
       "{exclusive_maximum=5, exclusive_minimum_flag=true}"},
      {R"({"exclusiveMinimum":"5","exclusiveMaximum":false})", "{exclusive_maximum_flag=false}"},
      {R"({"const":null,"default":null})", "{default=null, const=null}"},
      {R"({"enum":[],"examples":[1,1.0,"x"],"required":[1,2]})",
       "{required=[], enum=[], examples=[1,1.0,\"x\"]}"},
      {R"({"enum":{"a":1},"examples":"x","required":"a"})", "{}"},
      {R"({"required":["b",3,"a"]})", "{required=[b,a]}"},
      {R"({"title":"T","description":7,"format":"date","pattern":"(","deprecated":true,
           "$anchor":"a","$dynamicAnchor":"d","contentEncoding":"base64",
           "contentMediaType":"application/json"})",
       R"({title="T", format="date", content_encoding="base64", )"
       R"(content_media_type="application/json", anchor="a", dynamic_anchor="d", )"
       R"(pattern="(", deprecated=true})"},
      {R"({"deprecated":"yes","minimum":true})", "{}"},
      {R"({"contentSchema":{"type":"object"}})", "{content_schema={type=object}}"},
      {R"({"contentSchema":false,"propertyNames":{"pattern":"^a"}})",
       R"({content_schema={not={}}, property_names={pattern="^a"}})"},
      {R"({"contentSchema":null,"propertyNames":{"pattern":"^a"}})",
       R"({property_names={pattern="^a"}})"},
  });
}

// A chain of "not" sub-schemas `levels` deep, the innermost holding a type.
std::string not_chain(int levels) {
  std::string text = R"({"type":"string"})";
  for (int i = 0; i < levels; ++i) {
    text = R"({"not":)" + text + "}";
  }
  return text;
}

int not_depth(const schema::SchemaPtr& s) {
  int depth = 0;
  const schema::JsonSchema* at = s.get();
  while (at != nullptr && at->not_schema) {
    at = at->not_schema.get();
    ++depth;
  }
  return depth;
}

TEST(Compile, DepthLimit) {
  EXPECT_EQ(schema::limits::max_depth, 32u);
  // the innermost schema sits at depth 32: it compiles
  const auto at_limit = compile_text(not_chain(32));
  EXPECT_EQ(not_depth(at_limit), 32);
  const schema::JsonSchema* innermost = at_limit.get();
  while (innermost->not_schema)
    innermost = innermost->not_schema.get();
  EXPECT_EQ(describe(*innermost), "{type=string}");
  // one level more: the value at depth 33 is dropped, so the one at 32 has no "not"
  const auto past = compile_text(not_chain(33));
  EXPECT_EQ(not_depth(past), 32);
  innermost = past.get();
  while (innermost->not_schema)
    innermost = innermost->not_schema.get();
  EXPECT_EQ(describe(*innermost), "{}");

  const json::Value doc = parse_json(R"({"type":"string"})");
  EXPECT_EQ(describe(schema::parse_schema_with_root(doc, doc, std::nullopt, nullptr, 32)),
            "{type=string}");
  EXPECT_EQ(describe(schema::parse_schema_with_root(doc, doc, std::nullopt, nullptr, 33)),
            "nothing");
  EXPECT_EQ(
      describe(schema::parse_schema_with_root(json::Value(true), doc, std::nullopt, nullptr, 33)),
      "nothing");
}

TEST(Compile, ParseType) {
  EXPECT_FALSE(schema::parse_type(parse_json("[]")));
  EXPECT_FALSE(schema::parse_type(parse_json("null")));
  const auto single = schema::parse_type(parse_json(R"("integer")"));
  ASSERT_TRUE(single);
  EXPECT_EQ(std::get<schema::SchemaType::Single>(single->value).name, "integer");
}

} // namespace
