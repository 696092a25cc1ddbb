// The array keywords over YAML sequences: YAML text and schema JSON in, the exact diagnostics
// out (code, severity, range, message). Ranges are 0-based (line, character).
#include <string>

#include <gtest/gtest.h>

#include "validation_fixture.hpp"

namespace {

using kavex_test::Case;
using kavex_test::run_cases;

// Second field of an expected diagnostic. Type, count, uniqueness, contains and 'not' failures
// carry this severity in the rows below.
constexpr int kError = 1;
// Expected only where additionalItems is false: an extra item is a warning, while a wrong type
// found by an additionalItems schema is still an error.
constexpr int kWarning = 2;

// Both spellings of tuple schemas are covered: prefixItems with items for the rest, and an items
// array with additionalItems for the rest. In either one, position i is judged by the i-th prefix
// schema if there is one, and otherwise by the schema for the rest. A prefix longer than the
// sequence leaves nothing for the rest.
TEST(ArrayConstraints, ItemSchemas) {
  // A row holds a name, the YAML, the schema and the expected diagnostics, whose four numbers are
  // start line, start character, end line and end character, with the end exclusive. In "l: [1,
  // x]" the x sits at character 7, hence 7 to 8 and the path l[1]. Paths at the top differ by
  // message: type errors start straight with the index, as in [0], while the additional-item text
  // writes <root>[2].
  run_cases({
      {"prefixItems longer than the sequence; items then applies to nothing",
       "[1, 2]",
       R"({"prefixItems": [{"type": "string"}, {"type": "string"}, {"type": "string"}],
           "items": {"type": "boolean"}})",
       {
           {"schemaType", kError, 0, 1, 0, 2,
            "Value at [0] does not match type: expected string, got integer"},
           {"schemaType", kError, 0, 4, 0, 5,
            "Value at [1] does not match type: expected string, got integer"},
       }},
      {"items applies past the prefix only",
       "[1, 2]",
       R"({"prefixItems": [{}], "items": {"type": "string"}})",
       {{"schemaType", kError, 0, 4, 0, 5,
         "Value at [1] does not match type: expected string, got integer"}}},
      {"additionalItems false refuses each item past the prefix, on the item",
       "[1, 2, 3, 4]",
       R"({"items": [{}, {}], "additionalItems": false})",
       {
           {"schemaAdditionalProperties", kWarning, 0, 7, 0, 8,
            "Additional item at <root>[2] is not allowed"},
           {"schemaAdditionalProperties", kWarning, 0, 10, 0, 11,
            "Additional item at <root>[3] is not allowed"},
       }},
      {"additionalItems as a schema, nested path",
       "l: [1, x]",
       R"({"properties": {"l": {"items": [{}], "additionalItems": {"type": "integer"}}}})",
       {{"schemaType", kError, 0, 7, 0, 8,
         "Value at l[1] does not match type: expected integer, got string"}}},
      {"additionalItems within the prefix refuses nothing",
       "[1, 2]",
       R"({"items": [{}, {}, {}], "additionalItems": false})",
       {}},
      {"item paths inside nested sequences and mappings",
       "- name: a\n- name: 7\n",
       R"({"items": {"properties": {"name": {"type": "string"}}}})",
       {{"schemaType", kError, 1, 8, 1, 9,
         "Value at [1].name does not match type: expected string, got integer"}}},
  });
}

TEST(ArrayConstraints, CountsAndUniqueness) {
  // Uniqueness compares the resolved scalar, type and value together, not the source text. So null
  // and ~ collide, as do 0x10 and 16, while 1, 1.0 and '1' stay apart because they are an integer,
  // a float and a string. The sequence with two repeated pairs, true and x, still yields one
  // diagnostic.
  run_cases({
      {"minItems on an empty sequence",
       "[]",
       R"({"minItems": 1})",
       {{"schemaMinItems", kError, 0, 0, 0, 1, "Array at <root> has 0 items, minimum is 1"}}},
      // The bounds are inclusive: a sequence of exactly the count is valid.
      {"minItems and maxItems at exactly their count",
       "[a, b]",
       R"({"minItems": 2, "maxItems": 2})",
       {}},
      {"maxItems on a nested block sequence",
       "l:\n  - a\n  - b\n",
       R"({"properties": {"l": {"maxItems": 1}}})",
       {{"schemaMaxItems", kError, 1, 2, 3, 0, "Array at l has 2 items, maximum is 1"}}},
      {"1, 1.0 and a quoted 1 are all different", "[1, 1.0, '1']", R"({"uniqueItems": true})", {}},
      {"two nulls are duplicates",
       "[null, ~]",
       R"({"uniqueItems": true})",
       {{"schemaUniqueItems", kError, 0, 0, 0, 8, "Array at <root> contains duplicate items"}}},
      {"at most one duplicate diagnostic per sequence, in a later document",
       "[1]\n---\n[true, x, true, x]\n",
       R"({"uniqueItems": true})",
       {{"schemaUniqueItems", kError, 2, 0, 2, 17, "Array at <root> contains duplicate items"}}},
      {"collections are never compared",
       "[{a: 1}, {a: 1}, [1], [1]]",
       R"({"uniqueItems": true})",
       {}},
      {"uniqueItems false checks nothing", "[1, 1]", R"({"uniqueItems": false})", {}},
      {"0.0 and -0.0 are equal floats",
       "[0.0, -0.0]",
       R"({"uniqueItems": true})",
       {{"schemaUniqueItems", kError, 0, 0, 0, 10, "Array at <root> contains duplicate items"}}},
      {"strings compare byte for byte, booleans by value",
       "[a, A, 'a ', true, false, 'true']",
       R"({"uniqueItems": true})",
       {}},
      {"hex and decimal forms of one integer are equal",
       "[0x10, 16]",
       R"({"uniqueItems": true})",
       {{"schemaUniqueItems", kError, 0, 0, 0, 9, "Array at <root> contains duplicate items"}}},
  });
}

// A long sequence: the duplicate may be far from its twin, and distinct values must not be
// taken as equal however many there are.
TEST(ArrayConstraints, UniqueItemsInALongSequence) {
  // Built as one flow sequence on a single line, mixing integers, floats and strings so that each
  // kind has thousands of distinct values.
  std::string distinct = "[";
  for (int i = 0; i < 5000; ++i) {
    // Pass 17 adds "17, 17.5, s17, ". The number and its .5 neighbour are close in value but must
    // not be taken as equal. The trailing comma leaves room for the closing item.
    distinct += std::to_string(i) + ", " + std::to_string(i) + ".5, s" + std::to_string(i) + ", ";
  }
  // One last scalar brings the count to 3 * 5000 + 1 = 15001. The four characters added here are
  // the ones cut off again below, so the two lengths must change together.
  distinct += "end]";
  run_cases({
      {"15001 distinct scalars", distinct, R"({"uniqueItems": true})", {}},
  });
  // Swaps the final "end]" for "s17]". The first s17 is at index 17 * 3 + 2 = 53 and its twin at
  // index 15000, so a check that only looked at nearby items would miss the pair.
  const std::string with_twin = distinct.substr(0, distinct.size() - 4) + "s17]";
  // Called directly rather than through a table row, which would have to spell out the end column
  // of this very long line. Only the count and the message matter here.
  const auto diagnostics = kavex_test::validate_text(with_twin, R"({"uniqueItems": true})");
  // Must stop the test on failure, since the next line reads element 0, which an empty result does
  // not have.
  ASSERT_EQ(diagnostics.size(), 1U);
  EXPECT_EQ(diagnostics[0].message, "Array at <root> contains duplicate items");
}

// The matching items are counted, then the count is held against the bounds. Without minContains
// the lower bound is 1, so even the schema {} fails on an empty sequence; without maxContains
// there is no upper bound. Both keywords depend on contains being present.
TEST(ArrayConstraints, Contains) {
  // For "[1, a]" one item is an integer, which is below 2 and above 0, so each bound reports on
  // its own, the minimum first. In the email row both strings fail the format with a mere Warning,
  // yet the count is 0 and only the contains error comes out. The advisory about the word on is
  // the exception: that item still counts, giving 2.
  run_cases({
      {"an empty sequence matches nothing",
       "[]",
       R"({"contains": {}})",
       {{"schemaContains", kError, 0, 0, 0, 1,
         "Array at <root> must contain at least 1 item(s) matching the schema, found 0"}}},
      {"minContains 0 accepts an empty sequence",
       "[]",
       R"({"contains": {}, "minContains": 0})",
       {}},
      {"maxContains",
       "[1, 2, 3]",
       R"({"contains": {"type": "integer"}, "maxContains": 1})",
       {{"schemaContains", kError, 0, 0, 0, 8,
         "Array at <root> must contain at most 1 item(s) matching the schema, found 3"}}},
      {"both bounds can report",
       "[1, a]",
       R"({"contains": {"type": "integer"}, "minContains": 2, "maxContains": 0})",
       {
           {"schemaContains", kError, 0, 0, 0, 5,
            "Array at <root> must contain at least 2 item(s) matching the schema, found 1"},
           {"schemaContains", kError, 0, 0, 0, 5,
            "Array at <root> must contain at most 0 item(s) matching the schema, found 1"},
       }},
      {"an item with only a Warning does not match; its diagnostics are dropped",
       "[a, 'x']",
       R"({"contains": {"type": "string", "format": "email"}, "minContains": 1})",
       {{"schemaContains", kError, 0, 0, 0, 7,
         "Array at <root> must contain at least 1 item(s) matching the schema, found 0"}}},
      {"the YAML 1.1 advisory Warning does not fail an item",
       "[on, 'x']",
       R"({"contains": {"type": "string"}, "minContains": 2})",
       {}},
      {"minContains and maxContains without contains do nothing",
       "[1]",
       R"({"minContains": 5, "maxContains": 0})",
       {}},
  });
}

// An item is left for unevaluatedItems only if no prefix, items schema or allOf branch has already
// covered its position.
TEST(ArrayConstraints, UnevaluatedItems) {
  // In the allOf row the schema's own prefix covers 2 items and the branch's covers 3. The longer
  // one wins, so only index 3, at character 10, is judged. A false schema reports with the
  // schemaNot code and text even though the schema has no 'not' keyword.
  run_cases({
      {"items past the prefix",
       "[1, 2, 3, 4]",
       R"({"prefixItems": [{}, {}], "unevaluatedItems": {"type": "string"}})",
       {
           {"schemaType", kError, 0, 7, 0, 8,
            "Value at [2] does not match type: expected string, got integer"},
           {"schemaType", kError, 0, 10, 0, 11,
            "Value at [3] does not match type: expected string, got integer"},
       }},
      {"an items schema evaluates every item",
       "[1, 2]",
       R"({"items": {}, "unevaluatedItems": {"type": "string"}})",
       {}},
      {"an allOf branch's longer prefix counts",
       "[1, 2, 3, 4]",
       R"({"prefixItems": [{}, {}], "allOf": [{"prefixItems": [{}, {}, {}]}],
           "unevaluatedItems": {"type": "string"}})",
       {{"schemaType", kError, 0, 10, 0, 11,
         "Value at [3] does not match type: expected string, got integer"}}},
      {"unevaluatedItems false refuses every item not evaluated",
       "[1, 2]",
       R"({"prefixItems": [true], "unevaluatedItems": false})",
       {{"schemaNot", kError, 0, 4, 0, 5,
         "Value at [1] must not match the schema defined in 'not'"}}},
  });
}

// The expected list follows the keywords, not the position in the text: the item errors at
// characters 1 and 4 come before the whole-array errors that start at 0.
TEST(ArrayConstraints, KeywordOrder) {
  // The one sequence breaks every keyword given: two non-strings, 2 items where 5 are needed, a
  // repeated 1, no 9, and a 'not' whose {} matches anything. An earlier failure must not keep a
  // later keyword from reporting.
  run_cases({
      {"item schemas, counts, uniqueness, contains, then combinators",
       "[1, 1]",
       R"({"items": {"type": "string"}, "minItems": 5, "uniqueItems": true,
           "contains": {"const": 9}, "not": {}})",
       {
           {"schemaType", kError, 0, 1, 0, 2,
            "Value at [0] does not match type: expected string, got integer"},
           {"schemaType", kError, 0, 4, 0, 5,
            "Value at [1] does not match type: expected string, got integer"},
           {"schemaMinItems", kError, 0, 0, 0, 5, "Array at <root> has 2 items, minimum is 5"},
           {"schemaUniqueItems", kError, 0, 0, 0, 5, "Array at <root> contains duplicate items"},
           {"schemaContains", kError, 0, 0, 0, 5,
            "Array at <root> must contain at least 1 item(s) matching the schema, found 0"},
           {"schemaNot", kError, 0, 0, 0, 5,
            "Value at <root> must not match the schema defined in 'not'"},
       }},
  });
}

} // namespace
