// Results that must be right on real schemas: false sub-schemas, enum and const on collections,
// the compile depth cut, YAML 1.1 advisories inside branches, every combinator branch, the work
// budget, and references into other documents compiled with their own base. Each row is a small
// reproduction of a false result once seen with a published schema and its own valid samples.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schema/cache.hpp"
#include "schema/compile.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "validation_fixture.hpp"
#include "json/parse.hpp"

namespace {

using kavex_test::as_expected;
using kavex_test::Case;
using kavex_test::Expected;
using kavex_test::run_cases;

std::string repeated(const std::string& item, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += (i == 0 ? "" : ",") + item;
  return out;
}

TEST(SoundResults, FalseRefusesEverything) {
  const std::string refused = "Value at a must not match the schema defined in 'not'";
  run_cases({
      {"false property",
       "a: 1",
       R"({"properties":{"a":false}})",
       {{"schemaNot", 1, 0, 3, 0, 4, refused}}},
      {"a oneOf branch that excludes a key",
       "a: 1",
       R"({"type":"object","oneOf":[{"required":["a"]},{"properties":{"a":false}}]})",
       {}},
      {"false root",
       "x",
       "false",
       {{"schemaNot", 1, 0, 0, 0, 1,
         "Value at <root> must not match the schema defined in 'not'"}}},
      {"false items refuse every item, kept in place in prefixItems",
       "[1, 2]",
       R"({"prefixItems":[true,false]})",
       {{"schemaNot", 1, 0, 4, 0, 5, "Value at [1] must not match the schema defined in 'not'"}}},
      {"false in anyOf never matches",
       "1",
       R"({"anyOf":[false,{"type":"string"}]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match any of the 2 allowed schemas (anyOf)"}}},
      {"additionalProperties false keeps its own message",
       "b: 1",
       R"({"additionalProperties":false})",
       {{"schemaAdditionalProperty", 2, 0, 0, 0, 1,
         "Additional property 'b' is not allowed at <root>"}}},
  });
}

TEST(SoundResults, EnumAndConstCompareCollections) {
  run_cases({
      {"an array matches only the array branch",
       "d: [x]",
       R"({"properties":{"d":{"oneOf":[{"enum":["off"]},{"type":"array"}]}}})",
       {}},
      {"a mapping is not a scalar member",
       "a: 1",
       R"({"enum":["off"]})",
       {{"schemaEnum", 1, 0, 0, 0, 4, R"(Value at <root> must be one of: "off")"}}},
      {"a mapping equal to a member", "{a: 1, b: [x]}", R"({"enum":[1,{"b":["x"],"a":1}]})", {}},
      {"a sequence differs from a member in order",
       "[2, 1]",
       R"({"enum":[[1,2]]})",
       {{"schemaEnum", 1, 0, 0, 0, 5, "Value at <root> must be one of: [1,2]"}}},
      {"an integer never equals a float inside a collection",
       "[1]",
       R"({"enum":[[1.0]]})",
       {{"schemaEnum", 1, 0, 0, 0, 2, "Value at <root> must be one of: [1.0]"}}},
      {"const mapping",
       "a: 2",
       R"({"const":{"a":1}})",
       {{"schemaConst", 1, 0, 0, 0, 4, R"(Value at <root> must equal {"a":1})"}}},
      {"const mapping equal", "a: 1", R"({"const":{"a":1}})", {}},
      {"an alias inside is not compared",
       "- &x 1\n- [*x]",
       R"({"items":{"enum":["off"]}})",
       {{"schemaEnum", 1, 0, 5, 0, 6, R"(Value at [0] must be one of: "off")"}}},
  });
}

TEST(SoundResults, DepthLimitNeverMakesARecordStricter) {
  const std::string schema =
      R"({"$ref":"#/definitions/n","definitions":{"n":{"type":"object",)"
      R"("additionalProperties":false,"properties":{"c":{"$ref":"#/definitions/n"}}}}})";
  std::string yaml;
  for (int level = 0; level < 11; ++level)
    yaml += std::string(level * 2, ' ') + "c:\n";
  yaml += std::string(22, ' ') + "{}\n";
  run_cases({
      {"eleven nested levels", yaml, schema, {}},
      {"a wrong key near the top still reports",
       "c:\n  d: 1\n",
       schema,
       {{"schemaAdditionalProperty", 2, 1, 2, 1, 3,
         "Additional property 'd' is not allowed at c"}}},
  });
}

TEST(SoundResults, YamlElevenAdvisoriesDoNotFailABranch) {
  const std::string schema =
      R"({"properties":{"p":{"anyOf":[{"type":"string","enum":["off"]},{"type":"boolean"}]}}})";
  const std::string advisory =
      "Value at p is a string in YAML 1.2 but a boolean in YAML 1.1. Most tools use 1.1 parsers "
      "and will interpret \"off\" as false. Quote it (\"off\") or use false.";
  run_cases({
      {"YAML 1.2", "p: off", schema, {}},
      {"YAML 1.1", "p: off", schema, {}, true, false},
      {"the advisory stays outside branches",
       "p: off",
       R"({"properties":{"p":{"type":"string"}}})",
       {{"schemaYaml11Boolean", 2, 0, 3, 0, 6, advisory}}},
      {"oneOf counts the branch once",
       "p: '0755'",
       R"({"properties":{"p":{"oneOf":[{"type":"string"},{"type":"integer"}]}}})",
       {}},
      {"not of an advisory-only branch reports",
       "p: off",
       R"({"properties":{"p":{"not":{"type":"string"}}}})",
       {{"schemaNot", 1, 0, 3, 0, 6, "Value at p must not match the schema defined in 'not'"}}},
      {"contains counts the item", "[off]", R"({"contains":{"type":"string"}})", {}},
      {"any other Warning still fails a branch",
       "p: x",
       R"({"properties":{"p":{"anyOf":[{"type":"string","format":"email"}]}}})",
       {{"schemaType", 1, 0, 3, 0, 4,
         "Value at p does not match any of the 1 allowed schemas (anyOf)"}}},
  });
}

TEST(SoundResults, EveryBranchCounts) {
  run_cases({
      {"the 21st allOf branch applies",
       "a: 1",
       R"({"allOf":[)" + repeated("{}", 20) + R"(,{"required":["x"]}]})",
       {{"schemaRequired", 1, 0, 0, 0, 4,
         "Object at <root> is missing required property 'x'. Expected: x."}}},
      {"the 21st anyOf branch matches",
       "hello",
       R"({"anyOf":[)" + repeated(R"({"type":"integer"})", 20) + R"(,{"type":"string"}]})",
       {}},
      {"the summary names every branch",
       "true",
       R"({"anyOf":[)" + repeated(R"({"type":"integer"})", 25) + "]}",
       {{"schemaType", 1, 0, 0, 0, 4,
         "Value at <root> does not match any of the 25 allowed schemas (anyOf)"}}},
      {"oneOf past 20",
       "hello",
       R"({"oneOf":[)" + repeated(R"({"type":"string"})", 21) + "]}",
       {{"schemaType", 1, 0, 0, 0, 5,
         "Value at <root> matches 21 of the 21 oneOf schemas (expected exactly 1)"}}},
      {"unevaluatedProperties sees the 21st branch",
       "x: 1",
       R"({"anyOf":[)" + repeated("{}", 20) +
           R"(,{"properties":{"x":true}}],"unevaluatedProperties":false})",
       {}},
  });
}

// [[[...x...]]] nested `levels` deep.
std::string nested_sequences(int levels) {
  return std::string(levels, '[') + "x" + std::string(levels, ']');
}

TEST(SoundResults, WorkBudgetCutsCombinatorsOverRecursion) {
  const std::string cut_short =
      "Schema validation was cut short: this document needs more work than the limit allows, so "
      "part of it was not validated";
  const std::string twelve = R"({"allOf":[)" + repeated(R"({"items":{"$ref":"#"}})", 12) + "]}";
  const std::string one_of =
      R"({"oneOf":[)" + repeated(R"({"items":{"$ref":"#"}})", 12) + R"(,{"type":"string"}]})";
  // allOf applies its branches directly, so the walk also reaches its depth limit (two levels a
  // sequence: the item and the branch) before the budget runs out, and says so.
  std::string path32;
  for (int i = 0; i < 32; ++i)
    path32 += "[0]";
  const Expected depth_cut{"schemaDepthLimit",
                           3,
                           0,
                           32,
                           0,
                           88,
                           "Value not validated below depth 64 (at " + path32 + ")"};
  run_cases({
      {"allOf of twelve recursive branches",
       nested_sequences(60),
       twelve,
       {depth_cut, {"schemaWorkLimit", 2, 0, 0, 0, 120, cut_short}}},
      {"oneOf: a cut trial reports nothing",
       nested_sequences(60),
       one_of,
       {{"schemaWorkLimit", 2, 0, 0, 0, 120, cut_short}}},
      {"the same schema on a small tree needs no cut", nested_sequences(3), twelve, {}},
  });
  // a multi-line document: the Warning covers its first line
  const auto diagnostics =
      kavex_test::validate_text("- " + nested_sequences(60) + "\n- x\n", twelve);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(as_expected(diagnostics[1]), (Expected{"schemaWorkLimit", 2, 0, 0, 1, 0, cut_short}));
}

TEST(SoundResults, WorkBudgetScalesWithTheDocument) {
  auto small = yaml_parser::loader::load("a: 1");
  ASSERT_TRUE(small);
  EXPECT_EQ(schema_validation::support::work_budget_for((*small)[0].root), 1'000'000u);
  std::string big;
  for (int i = 0; i < 2000; ++i)
    big += "k" + std::to_string(i) + ": [1, 2]\n";
  auto loaded = yaml_parser::loader::load(big);
  ASSERT_TRUE(loaded);
  // the mapping, 2000 keys, 2000 sequences of two items
  EXPECT_EQ(schema_validation::support::work_budget_for((*loaded)[0].root), 8'001'000u);

  // A document's budget starts at the floor and grows to the whole of `work_budget_for` only
  // when the floor runs out: either way exactly that many applications, then none.
  struct Case {
    const char* name;
    const yaml_parser::Node& root;
    std::uint64_t allowed;
  };
  const Case cases[] = {{"small document", (*small)[0].root, 1'000'000u},
                        {"large document", (*loaded)[0].root, 8'001'000u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto budget = schema_validation::support::budget_for_document(c.root);
    std::uint64_t taken = 0;
    while (budget.take())
      ++taken;
    EXPECT_EQ(taken, c.allowed);
    EXPECT_TRUE(budget.spent);
    EXPECT_FALSE(budget.take());
  }
}

// Compiles `schema_json` as the document at `url` with `documents` read by this load, and
// validates `yaml` against it.
std::vector<Expected>
validate_with_documents(const std::string& yaml, const std::string& schema_json,
                        const std::string& url,
                        const std::vector<std::pair<std::string, std::string>>& documents) {
  schema::ParseContext context;
  for (const auto& [name, text] : documents) {
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    context.documents.emplace(name, std::make_shared<const json::Value>(std::move(*parsed)));
  }
  auto parsed = json::parse(schema_json);
  EXPECT_TRUE(parsed.has_value()) << schema_json;
  const auto compiled = schema::parse_schema_with_root(*parsed, *parsed, url, &context, 0);
  EXPECT_NE(compiled, nullptr);
  std::vector<lsp_types::Diagnostic> diagnostics;
  auto loaded = yaml_parser::loader::load(yaml);
  EXPECT_TRUE(loaded.has_value());
  for (const auto& document : *loaded) {
    schema_validation::ValidationContext validation{diagnostics, document.line_index()};
    schema_validation::validate_node(document.root, *compiled, {}, validation, 0);
  }
  return as_expected(diagnostics);
}

TEST(SoundResults, TargetsCompileWithTheirDocumentsBase) {
  const std::string a =
      R"({"properties":{"tz":{"$ref":"#/definitions/ntz"}},"definitions":{"ntz":{"oneOf":[)"
      R"({"$ref":"other.json#/definitions/tz"},{"type":"null"}]}}})";
  const std::string other = R"({"definitions":{"tz":{"type":"string"}}})";
  const std::string dir = "https://schemas.example/dir/";
  const std::vector<std::pair<std::string, std::string>> documents = {{dir + "other.json", other}};
  const std::string none_of_two = "Value at tz does not match any of the 2 oneOf schemas";
  EXPECT_EQ(validate_with_documents("tz: null", a, dir + "a.json", documents),
            std::vector<Expected>{});
  EXPECT_EQ(validate_with_documents("tz: Europe/Paris", a, dir + "a.json", documents),
            std::vector<Expected>{});
  EXPECT_EQ(validate_with_documents("tz: 5", a, dir + "a.json", documents),
            (std::vector<Expected>{{"schemaType", 1, 0, 4, 0, 5, none_of_two}}));

  // a chain: a -> mid.json -> other.json, each resolved against its own document's URL
  const std::string chain =
      R"({"properties":{"tz":{"oneOf":[{"$ref":"sub/mid.json"},{"type":"null"}]}}})";
  const std::vector<std::pair<std::string, std::string>> chained = {
      {dir + "sub/mid.json", R"({"$ref":"../other.json#/definitions/tz"})"},
      {dir + "other.json", other}};
  EXPECT_EQ(validate_with_documents("tz: null", chain, dir + "a.json", chained),
            std::vector<Expected>{});
  EXPECT_EQ(validate_with_documents("tz: 5", chain, dir + "a.json", chained),
            (std::vector<Expected>{{"schemaType", 1, 0, 4, 0, 5, none_of_two}}));

  // the nearest enclosing "$id" is the base of a local target's references
  const std::string with_id =
      R"({"properties":{"tz":{"$ref":"#/definitions/inner/definitions/ntz"}},"definitions":{)"
      R"("inner":{"$id":"https://schemas.example/dir/sub/","definitions":{"ntz":{"oneOf":[)"
      R"({"$ref":"../other.json#/definitions/tz"},{"type":"null"}]}}}}})";
  EXPECT_EQ(validate_with_documents("tz: 5", with_id, dir + "a.json", documents),
            (std::vector<Expected>{{"schemaType", 1, 0, 4, 0, 5, none_of_two}}));
  EXPECT_EQ(validate_with_documents("tz: x", with_id, dir + "a.json", documents),
            std::vector<Expected>{});
}

} // namespace

namespace {

// A value at the pattern's match limit: the backtracking engine (the lookahead keeps RE2 out)
// gives up on 40 "a" and a "!" long before it could decide.
const std::string kTrap = "^(?=x?)(a+)+$";
const std::string kTrapValue = std::string(40, 'a') + "!";

std::string not_validated(const std::string& path) {
  return "Pattern at " + path + " reached its match limit and was not validated";
}

} // namespace

// A value that could not be validated is never taken for a valid one: a pattern at its match
// limit inside anyOf, oneOf, not or if is said as it is outside them, once per value, whenever
// the combinator's answer hung on it; a branch that decides without it says nothing.
TEST(SoundResults, APatternAtItsLimitInsideABranchIsSaid) {
  const std::string value = kTrapValue;
  const std::string branch = R"({"type": "string", "pattern": ")" + kTrap + R"("})";
  const Expected at_root{"schemaPatternLimit", 2, 0, 0, 0, 41, not_validated("<root>")};
  run_cases({
      {"the reported case: anyOf of the pattern and an integer",
       value,
       R"({"anyOf": [)" + branch + R"(, {"type": "integer"}]})",
       {at_root}},
      {"oneOf", value, R"({"oneOf": [{"type": "integer"}, )" + branch + "]}", {at_root}},
      {"oneOf with a branch that passes: another may pass too",
       value,
       R"({"oneOf": [)" + branch + R"(, {"type": "string"}]})",
       {at_root}},
      {"not", value, R"({"not": )" + branch + "}", {at_root}},
      {"if: neither then nor else applied",
       value,
       R"({"if": )" + branch + R"(, "then": {"maxLength": 1}, "else": {"minLength": 99}})",
       {at_root}},
      {"if without then or else decides nothing", value, R"({"if": )" + branch + "}", {}},
      {"once per value: two branches and the value's own pattern",
       value,
       R"({"pattern": ")" + kTrap + R"(", "anyOf": [)" + branch + "," + branch +
           R"(, {"type": "integer"}]})",
       {at_root}},
      {"a passing branch decides: nothing to say",
       value,
       R"({"anyOf": [)" + branch + R"(, {"type": "string"}]})",
       {}},
      {"a failing branch decides: the failure is said, not the limit",
       value,
       R"({"not": {"allOf": [)" + branch + R"(, {"type": "integer"}]}})",
       {}},
      {"nested: on the key's value, through two combinators",
       "a: " + value,
       R"({"anyOf": [{"properties": {"a": {"oneOf": [)" + branch +
           R"(, {"type": "integer"}]}}}, {"type": "integer"}]})",
       {{"schemaPatternLimit", 2, 0, 3, 0, 44, not_validated("a")}}},
  });
}

namespace {

// Groups nested `levels` deep, the innermost holding `leaf`, on one line.
std::string nested_groups(int levels, const std::string& leaf) {
  std::string out;
  for (int i = 0; i < levels; ++i)
    out += "{children: [";
  out += leaf;
  for (int i = 0; i < levels; ++i)
    out += "]}";
  return out;
}

std::string children_path(int levels) {
  std::string out;
  for (int i = 0; i < levels; ++i)
    out += (i == 0 ? "" : ".") + std::string("children[0]");
  return out;
}

// The message as diagnostics carry it: cut at 200 characters.
std::string cut(std::string message) {
  if (message.size() > 200)
    message = message.substr(0, 200) + "\u2026";
  return message;
}

} // namespace

// Below the validation depth a value is not validated: the first node not validated says so,
// once per document, so a wrong value there is not taken for a right one. Each group costs
// three levels (children, the item, the oneOf branch): a leaf in 21 nested groups is still
// validated, in 22 it is not.
TEST(SoundResults, TheDepthLimitIsSaidOncePerDocument) {
  const std::string schema = R"({"$ref": "#/definitions/group", "definitions": {
    "group": {"type": "object", "required": ["children"], "properties": {"children":
      {"type": "array", "items": {"oneOf": [{"$ref": "#/definitions/group"},
                                            {"$ref": "#/definitions/leaf"}]}}}},
    "leaf": {"type": "object", "required": ["test"], "additionalProperties": false,
             "properties": {"test": {"type": "string"}}}}})";
  const std::string wrong = "{tset: x}";
  const std::string right = "{test: x}";
  const std::uint32_t at22 = 22 * 12; // where the leaf of 22 groups starts
  const Expected cut22{"schemaDepthLimit",
                       3,
                       0,
                       at22,
                       0,
                       at22 + 8,
                       cut("Value not validated below depth 64 (at " + children_path(22) + ")")};
  run_cases({
      {"a wrong leaf in 21 groups",
       nested_groups(21, wrong),
       schema,
       {{"schemaType", 1, 0, 12, 0, 21 * 14 + 9 - 3,
         "Value at children[0] does not match any of the 2 oneOf schemas"}}},
      {"a right leaf in 21 groups", nested_groups(21, right), schema, {}},
      {"the reported case: a wrong leaf in 22 groups", nested_groups(22, wrong), schema, {cut22}},
      {"a right leaf in 22 groups is not validated either",
       nested_groups(22, right),
       schema,
       {cut22}},
      {"several leaves below the limit: once",
       nested_groups(22, wrong + ", " + wrong + ", " + right),
       schema,
       {cut22}},
  });
  // Once per document: each document of a text says it.
  const std::string text = nested_groups(22, wrong) + "\n---\n" + nested_groups(22, wrong) + "\n";
  const auto diagnostics = kavex_test::validate_text(text, schema);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(as_expected(diagnostics[0]), cut22);
  EXPECT_EQ(diagnostics[1].range.start.line, 2u);
}

TEST(SoundResults, APlainTreeDeeperThanTheLimit) {
  // 70 nested sequences under a recursive items schema: validated down to depth 64, the item at
  // depth 65 said once.
  const std::string yaml = nested_sequences(70);
  run_cases({
      {"seventy levels",
       yaml,
       R"({"items": {"$ref": "#"}})",
       {{"schemaDepthLimit", 3, 0, 65, 0, 75,
         cut("Value not validated below depth 64 (at " +
             [] {
               std::string p;
               for (int i = 0; i < 65; ++i)
                 p += "[0]";
               return p;
             }() +
             ")")}}},
      {"a scalar at depth 64 is validated",
       nested_sequences(64),
       R"({"items": {"$ref": "#"}})",
       {}},
  });
}
