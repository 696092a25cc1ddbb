// The combinators over one node and the structural evaluation questions of the unevaluated
// keywords.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schema_validation/support/walk_support.hpp"
#include "validation_fixture.hpp"

namespace {

using kavex_test::compile_schema_text;
using kavex_test::Expected;
using kavex_test::run_cases;

// n branches {"const": 0}, ..., with {"const": value} at index `hit` (0-based).
std::string const_branches(int n, int hit, int value) {
  // With n 3, hit 1 and value 5 this builds [{"const":-1},{"const":5},{"const":-1}]. The filler is
  // -1, which none of the tested values equals, so only the branch at `hit` can accept.
  std::string out = "[";
  for (int i = 0; i < n; ++i) {
    if (i != 0)
      out += ",";
    // A `hit` outside 0 to n-1 is never reached by the loop and leaves only the filler branches.
    out += R"({"const":)" + std::to_string(i == hit ? value : -1) + "}";
  }
  return out + "]";
}

// When no branch accepts, the branches' own findings are dropped and one summary over the whole
// value takes their place, with the number of branches in its text. The 25-branch rows put the
// match at index 21 and at index 19, so a walk that stopped after 20 branches would fail the first
// and pass the second.
TEST(CompositionTest, AnyOf) {
  // A row holds its name, the document, the schema and the expected findings; an empty list means
  // the value is accepted. The numbers after the code are the severity (1 for a failure, 2 for a
  // Warning) and the range as start line, start column, end line and end column, zero-based with
  // the end exclusive. The trailing false in the last row switches format checks off.
  run_cases({
      {"third branch accepts",
       "5",
       R"({"anyOf":[{"type":"string"},{"type":"boolean"},{"type":"integer"}]})",
       {}},
      {"none accepts: one summary, no branch detail",
       "5",
       R"({"anyOf":[{"type":"string"},{"type":"boolean"},{"minimum":6}]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match any of the 3 allowed schemas (anyOf)"}}},
      {"every branch counts", "5", R"({"anyOf":)" + const_branches(25, 21, 5) + "}", {}},
      {"none of 25",
       "5",
       R"({"anyOf":)" + const_branches(25, 21, 6) + "}",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match any of the 25 allowed schemas (anyOf)"}}},
      {"20th branch still counts", "5", R"({"anyOf":)" + const_branches(25, 19, 5) + "}", {}},
      {"a Warning fails the branch",
       "a",
       R"({"anyOf":[{"format":"email"}]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match any of the 1 allowed schemas (anyOf)"}}},
      {"format switched off: the branch passes",
       "a",
       R"({"anyOf":[{"format":"email"}]})",
       {},
       false},
  });
}

// A pattern that cannot be evaluated (it compiles in neither engine, or reaches the backtracking
// engine's match limit on the value) leaves its branch undecided: the Warning decides nothing,
// and when the combinator's answer hangs on such a branch the Warning is said, so the value is
// not taken for a valid one.
TEST(CompositionTest, UndecidedBranchesDecideNothing) {
  // The lookbehind holds a+, which has no fixed length.
  const std::string never = R"({"pattern":"(?<=a+)b"})"; // compiles in neither engine
  // The lookahead keeps this pattern out of the linear-time engine, and the nested (a+)+ gives the
  // backtracking engine exponentially many ways to split a run of a's.
  const std::string runaway = R"({"pattern":"^(?!b)(a+)+$"})";
  // The final "b" keeps $ from matching, so each split of the 30 a's is tried in vain until the
  // limit is hit. The value is 31 characters long, hence the end column 31 in `at_limit`.
  const std::string trap = std::string(30, 'a') + "b";
  const Expected not_compiled{"schemaPatternLimit",
                              2,
                              0,
                              0,
                              0,
                              1,
                              "Pattern at <root> could not be compiled and was not validated"};
  const Expected at_limit{"schemaPatternLimit",
                          2,
                          0,
                          0,
                          0,
                          31,
                          "Pattern at <root> reached its match limit and was not validated"};
  // Read each branch as passed, failed or undecided. A Warning is due only if the undecided branch
  // could change the answer: beside one passing anyOf branch it could not, but beside one passing
  // oneOf branch it could turn one match into two. With two oneOf branches passing the result is
  // settled, and the summary counts 2 of 3, leaving the undecided one out. In the last row "type"
  // fails by itself, so that branch has failed whatever its pattern would have said.
  run_cases({
      // The fault: every .pre-commit-config.yaml's "repo" failed this anyOf branch.
      {"a lookahead decides its anyOf branch",
       "https://github.com/x/y",
       R"j({"anyOf":[{"pattern":"^(?!(?:meta|local)$).*$"},{"const":"meta"},{"const":"local"}]})j",
       {}},
      {"a lookahead still rejects",
       "metal",
       R"j({"anyOf":[{"pattern":"^(?!(?:meta|local)$)x"},{"const":"meta"}]})j",
       {{"schemaType", 1, 0, 0, 0, 5,
         "Value at <root> does not match any of the 2 allowed schemas (anyOf)"}}},
      {"anyOf: an undecided branch is no failure",
       "a",
       R"({"anyOf":[)" + never + "]}",
       {not_compiled}},
      {"anyOf: nor at the match limit", trap, R"({"anyOf":[)" + runaway + "]}", {at_limit}},
      {"anyOf: a passing branch decides, the undecided one is not said",
       "a",
       R"({"anyOf":[)" + never + R"(,{"type":"string"}]})",
       {}},
      {"oneOf: undecided and failing, no summary",
       "a",
       R"({"oneOf":[)" + never + R"(,{"type":"integer"}]})",
       {not_compiled}},
      {"oneOf: undecided beside one passing is not 'several'",
       "a",
       R"({"oneOf":[)" + never + R"(,{"type":"string"}]})",
       {not_compiled}},
      {"oneOf: two passing still report",
       "a",
       R"({"oneOf":[)" + never + R"(,{"type":"string"},{"minLength":1}]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> matches 2 of the 3 oneOf schemas (expected exactly 1)"}}},
      {"not: an undecided schema is not matched", "a", R"({"not":)" + never + "}", {not_compiled}},
      {"not: nor at the match limit", trap, R"({"not":)" + runaway + "}", {at_limit}},
      {"if: undecided applies neither then nor else",
       "a",
       R"({"if":)" + never + R"(,"then":{"type":"integer"},"else":{"type":"boolean"}})",
       {not_compiled}},
      {"the Warning stays where the pattern applies directly",
       "a",
       never,
       {{"schemaPatternLimit", 2, 0, 0, 0, 1,
         "Pattern at <root> could not be compiled and was not validated"}}},
      {"a failure beside the Warning still fails the branch",
       "a",
       R"({"anyOf":[{"pattern":"(?<=a+)b","type":"integer"}]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match any of the 1 allowed schemas (anyOf)"}}},
  });
}

// Too many matches and no match have different texts, and just the first gives the number that
// matched: 5 is an integer and at least 1, so 2 of 2. The 22-branch row has its only match in the
// last place, so stopping early would wrongly report none.
TEST(CompositionTest, OneOf) {
  run_cases({
      {"both accept",
       "5",
       R"({"oneOf":[{"type":"integer"},{"minimum":1}]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> matches 2 of the 2 oneOf schemas (expected exactly 1)"}}},
      {"exactly one", "5", R"({"oneOf":[{"type":"integer"},{"type":"string"}]})", {}},
      {"none",
       "5",
       R"({"oneOf":[{"type":"null"},{"type":"string"}]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match any of the 2 oneOf schemas"}}},
      {"branches past 20 count", "5", R"({"oneOf":)" + const_branches(22, 21, 5) + "}", {}},
  });
}

// Unlike anyOf and oneOf, allOf passes on its branches' own findings, in branch order and without
// a summary. "if" only selects: its own failure is never reported, and "then" or "else" has no
// effect without it.
TEST(CompositionTest, AllOfNotIfThenElse) {
  run_cases({
      {"allOf reports every branch in order",
       "abc",
       R"({"allOf":[{"minLength":5},{"type":"integer"}]})",
       {{"schemaMinLength", 1, 0, 0, 0, 3, "Value at <root> is too short: 3 chars (minimum 5)"},
        {"schemaType", 1, 0, 0, 0, 3,
         "Value at <root> does not match type: expected integer, got string"}}},
      {"allOf 21st branch applied", "5", R"({"allOf":)" + const_branches(21, 20, 7) + "}",
       [] {
         // The value 5 fails all 21 branches: twenty times against -1, then against 7 at index 20.
         // The last finding proves that the 21st branch ran.
         std::vector<kavex_test::Expected> out;
         for (int i = 0; i < 20; ++i)
           out.push_back({"schemaConst", 1, 0, 0, 0, 1, "Value at <root> must equal -1"});
         out.push_back({"schemaConst", 1, 0, 0, 0, 1, "Value at <root> must equal 7"});
         return out;
       }()},
      {"not with the empty schema",
       "x",
       R"({"not":{}})",
       {{"schemaNot", 1, 0, 0, 0, 1,
         "Value at <root> must not match the schema defined in 'not'"}}},
      {"not that fails is fine", "x", R"({"not":{"type":"integer"}})", {}},
      {"if alone never reports", "x", R"({"if":{"type":"integer"}})", {}},
      {"then without if is not applied", "x", R"({"then":{"type":"integer"}})", {}},
      {"else without if is not applied", "x", R"({"else":{"type":"integer"}})", {}},
      {"failed if applies else",
       "x",
       R"({"if":{"type":"integer"},"then":{"minLength":9},"else":{"minLength":3}})",
       {{"schemaMinLength", 1, 0, 0, 0, 1, "Value at <root> is too short: 1 chars (minimum 3)"}}},
      {"passed if applies then",
       "5",
       R"({"if":{"type":"integer"},"then":{"maximum":4},"else":{"type":"string"}})",
       {{"schemaMaximum", 1, 0, 0, 0, 1, "Value at <root> is above maximum 4"}}},
      {"combinator summary on a mapping covers the mapping",
       "a: 1\nb: 2",
       R"({"not":{"type":"object"}})",
       {{"schemaNot", 1, 0, 0, 1, 4,
         "Value at <root> must not match the schema defined in 'not'"}}},
  });
}

// The count is how many leading items the schema itself accounts for, worked out from its
// structure without a value.
TEST(CompositionTest, EvaluatedItemCount) {
  using schema_validation::support::collect_evaluated_item_count;
  using schema_validation::support::kAllItems;
  const auto count = [](const char* text) {
    const auto s = compile_schema_text(text);
    // A schema that does not compile counts as 0 here instead of being dereferenced.
    return s ? collect_evaluated_item_count(*s) : 0;
  };
  // Counts from allOf are combined by the maximum, not added: 2 and 3 give 3.
  EXPECT_EQ(count(R"({"prefixItems":[{},{}],"allOf":[{"prefixItems":[{},{},{}]}]})"), 3u);
  // "items" covers everything after the prefix, so one allOf branch holding it raises the count to
  // kAllItems.
  EXPECT_EQ(count(R"({"prefixItems":[{},{}],"allOf":[{"items":{}}]})"), kAllItems);
  // An anyOf branch adds nothing to the item count, so the 2 from "prefixItems" stands. Property
  // names differ: the next test expects those in an anyOf branch to count.
  EXPECT_EQ(count(R"({"prefixItems":[{},{}],"anyOf":[{"items":{}}]})"), 2u);
  EXPECT_EQ(count(R"({"items":{}})"), kAllItems);
  EXPECT_EQ(count(R"({})"), 0u);
}

// The question is asked with a property name alone, so branches count by what they declare, not by
// whether they would accept the value.
TEST(CompositionTest, EvaluatedProperties) {
  using schema_validation::support::collect_evaluated_properties;
  const auto s = compile_schema_text(R"j({
    "properties": {"a": {}},
    "patternProperties": {"^x-": {}, "(?<=b+)": {}, "(?=c)": {}},
    "additionalProperties": {},
    "anyOf": [{"properties": {"inany": {"type": "string"}}}],
    "if": {"properties": {"inif": {}}},
    "then": {"properties": {"inthen": {}}},
    "else": {"properties": {"inelse": {}}},
    "dependentSchemas": {"a": {"properties": {"indep": {}}}}
  })j");
  // The checks below dereference `s`, so a failed compile has to end the test here.
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(collect_evaluated_properties(*s, "a"));
  EXPECT_TRUE(collect_evaluated_properties(*s, "x-y"));
  // The branch's {"type": "string"} plays no part, as there is no value to hold against it.
  EXPECT_TRUE(collect_evaluated_properties(*s, "inany"));
  // "then" and "else" both count, since without a value it is not known which would apply.
  EXPECT_TRUE(collect_evaluated_properties(*s, "inthen"));
  EXPECT_TRUE(collect_evaluated_properties(*s, "inelse"));
  // Names declared inside "if" itself are left out, although those in the branches it selects
  // count.
  EXPECT_FALSE(collect_evaluated_properties(*s, "inif"));
  EXPECT_FALSE(collect_evaluated_properties(*s, "indep"));
  // Had it compiled, (?<=b+) would match at the end of "b", so this name would be found.
  EXPECT_FALSE(collect_evaluated_properties(*s, "b"));     // the pattern does not compile
  EXPECT_TRUE(collect_evaluated_properties(*s, "c"));      // a lookahead compiles
  EXPECT_FALSE(collect_evaluated_properties(*s, "other")); // additionalProperties is not looked at
}

} // namespace
