// The keyword readers: the items / prefixItems / additionalItems matrix, dropped sub-schemas,
// the false-keeping keywords, dependencies, combinators and definitions.
#include "support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using schema_test::compile_text;
using schema_test::describe;

struct Case {
  std::string schema;
  std::string compiled;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(describe(compile_text(c.schema)), c.compiled) << c.schema;
  }
}

const std::string S = R"({"type":"string"})";
const std::string N = R"({"type":"number"})";

TEST(Applicators, ItemsMatrix) {
  check({
      // false keeps its place: it refuses that item
      {R"({"prefixItems":[false,)" + S + "]}", "{prefix_items=[{not={}}, {type=string}]}"},
      {R"({"prefixItems":[0,)" + S + "]}", "{prefix_items=[{type=string}]}"},
      // empty array form: nothing, but "additionalItems" is still read
      {R"({"items":[],"additionalItems":false})", "{additional_items=false}"},
      {R"({"items":[)" + S + R"(],"additionalItems":)" + N + "}",
       "{prefix_items=[{type=string}], additional_items={type=number}}"},
      {R"({"items":[)" + S + R"(],"additionalItems":true})",
       "{prefix_items=[{type=string}], additional_items={}}"},
      {R"({"items":[)" + S + R"(],"additionalItems":5})", "{prefix_items=[{type=string}]}"},
      // schema form: "additionalItems" is not read
      {R"({"items":)" + S + R"(,"additionalItems":false})", "{items={type=string}}"},
      {R"({"items":false})", "{items={not={}}}"},
      {R"({"items":true})", "{items={}}"},
      // "prefixItems" not an array: "items" supplies the list, "additionalItems" is not read
      {R"({"prefixItems":3,"items":[)" + S + R"(],"additionalItems":false})",
       "{prefix_items=[{type=string}]}"},
      // both arrays: "prefixItems" wins and the "items" array yields nothing
      {R"({"prefixItems":[)" + S + R"(],"items":[)" + N + "]}", "{prefix_items=[{type=string}]}"},
      // "prefixItems" whose items all drop: the "items" array takes its place
      {R"({"prefixItems":[null],"items":[)" + N + "]}", "{prefix_items=[{type=number}]}"},
      {R"({"prefixItems":[false],"items":[)" + N + "]}", "{prefix_items=[{not={}}]}"},
      // 2020-12 form
      {R"({"prefixItems":[)" + S + R"(],"items":)" + N + "}",
       "{items={type=number}, prefix_items=[{type=string}]}"},
      {R"({"additionalItems":false})", "{}"},
      {R"({"contains":)" + S +
           R"(,"minItems":1,"maxItems":2.0,"minContains":0,"maxContains":3,)"
           R"("uniqueItems":true})",
       "{contains={type=string}, min_items=1, max_contains=3, min_contains=0, unique_items=true}"},
      {R"({"uniqueItems":1,"contains":false})", "{contains={not={}}}"},
  });
}

TEST(Applicators, ObjectKeywords) {
  check({
      {R"({"properties":{"a":false}})", "{properties={a:{not={}}}}"},
      {R"({"properties":{"a":true,"b":false,"c":)" + S + R"(,"d":null}})",
       "{properties={a:{}, b:{not={}}, c:{type=string}}}"},
      {R"({"properties":[)" + S + "]}", "{}"},
      {R"({"minProperties":1,"maxProperties":-1})", "{min_properties=1}"},
      // byte order of the patterns, whatever the written order
      {R"({"patternProperties":{"^b":)" + S + R"(,"^a":true,"^c":false,"B":)" + N + "}}",
       "{pattern_properties=[B:{type=number}, ^a:{}, ^b:{type=string}, ^c:{not={}}]}"},
      {R"({"patternProperties":{"x":null}})", "{}"},
  });
}

TEST(Applicators, FalseKeepingKeywords) {
  check({
      {R"({"additionalProperties":false})", "{additional_properties=false}"},
      {R"({"additionalProperties":true})", "{additional_properties={}}"},
      {R"({"additionalProperties":5})", "{}"},
      {R"({"additionalProperties":)" + S + "}", "{additional_properties={type=string}}"},
      {R"({"unevaluatedProperties":false})", "{unevaluated_properties=false}"},
      {R"({"unevaluatedItems":false})", "{unevaluated_items={not={}}}"},
      {R"({"unevaluatedItems":true})", "{unevaluated_items={}}"},
      {R"({"propertyNames":false,"not":false})", "{property_names={not={}}, not={not={}}}"},
  });
}

TEST(Applicators, Dependencies) {
  check({
      {R"({"dependencies":{"a":["x",1],"b":[],"c":)" + S + R"(,"d":false,"e":"x"}})",
       "{dependent_required={a:[x], b:[]}, dependent_schemas={c:{type=string}, d:{not={}}}}"},
      // "dependentRequired" replaces a list of the same name; non-arrays are skipped
      {R"({"dependencies":{"a":["x"],"b":["y"]},"dependentRequired":{"a":["z"],"b":"q"}})",
       "{dependent_required={a:[z], b:[y]}}"},
      // "dependentSchemas" replaces a schema of the same name; one name may be in both maps
      {R"({"dependencies":{"a":)" + S + R"(,"b":["y"]},"dependentSchemas":{"a":)" + N +
           R"(,"b":true,"c":false}})",
       "{dependent_required={b:[y]}, dependent_schemas={a:{type=number}, b:{}, c:{not={}}}}"},
      {R"({"dependencies":{"a":false},"dependentRequired":[],"dependentSchemas":{"b":0}})",
       "{dependent_schemas={a:{not={}}}}"},
      {R"({"dependencies":{"a":null},"dependentRequired":[],"dependentSchemas":{"b":0}})", "{}"},
  });
}

TEST(Applicators, Combinators) {
  check({
      {R"({"allOf":[],"anyOf":[false],"oneOf":[true,3]})", "{any_of=[{not={}}], one_of=[{}]}"},
      {R"({"anyOf":[null]})", "{}"},
      {R"({"anyOf":[)" + S + "," + N + R"(],"allOf":{"a":1}})",
       "{any_of=[{type=string}, {type=number}]}"},
      {R"({"then":)" + S + R"(,"else":true})", "{then={type=string}, else={}}"},
      {R"({"if":true,"not":)" + N + "}", "{not={type=number}, if={}}"},
  });
}

TEST(Applicators, Definitions) {
  check({
      {R"({"definitions":{"a":)" + S + R"(},"$defs":{"a":)" + N + R"(,"b":true}})",
       "{definitions={a:{type=number}, b:{}}}"},
      {R"({"definitions":{"a":)" + S + R"(,"c":true},"$defs":{"b":false}})",
       "{definitions={a:{type=string}, b:{not={}}, c:{}}}"},
      {R"({"definitions":{"a":false},"$defs":{"b":)" + S + "}}",
       "{definitions={a:{not={}}, b:{type=string}}}"},
      {R"({"definitions":{"a":null},"$defs":[]})", "{}"},
  });
}

} // namespace
