// The object keywords over YAML mappings: YAML text and schema JSON in, the exact diagnostics
// out (code, severity, range, message). Ranges are 0-based (line, character).
#include <string>

#include <gtest/gtest.h>

#include "validation_fixture.hpp"

namespace {

using kavex_test::Case;
using kavex_test::run_cases;

// Each test hands run_cases a table whose rows hold a title, YAML text, a schema and the
// diagnostics expected from the pair; an empty list means the pair must give none. The four
// numbers in a diagnostic are start line, start character, end line and end character, with the
// end just past a scalar. A flow mapping's range ends at its closing brace, so "{a: 1, b: 2}"
// gives 0 to 11, while a block mapping's runs to the start of the line after it. Changing any YAML
// text therefore means recounting the columns in its row. Rows with several diagnostics list them
// in the order the titles describe.
constexpr int kError = 1;
// Severity goes with the diagnostic code in these tables: a key turned away by
// additionalProperties or unevaluatedProperties set to false, and a pattern that was not
// evaluated, are warnings, while the other codes are errors. One mapping can yield both kinds.
// When either of those two keywords holds a schema instead of false, a bad value is reported under
// that schema's own code, such as schemaType, and so as an error.
constexpr int kWarning = 2;

// The count takes entries, not distinct names: two "a" keys and "[x]" make 3, one short of 4. For
// required, only the absent names are reported, but the expected text lists the whole requirement
// up to five names; with seven it shows five, then "..." and the total. Keys 1 and '1' both name
// property "1", yet "*k" does not, although its anchor holds 1. The space in "*k :" matters, since
// YAML could otherwise read the colon as part of the alias name. In the last row x is absent, so
// neither dependent keyword is triggered, and there is no key for the others to check.
TEST(MappingConstraints, CountsAndRequired) {
  run_cases({
      {"minProperties counts duplicate and complex keys",
       "{a: 1, a: 2, [x]: 3}",
       R"({"minProperties": 4})",
       {{"schemaMinProperties", kError, 0, 0, 0, 19,
         "Object at <root> has 3 properties, minimum is 4"}}},
      {"minProperties met", "{a: 1}", R"({"minProperties": 1})", {}},
      {"maxProperties",
       "{a: 1, b: 2}",
       R"({"maxProperties": 1})",
       {{"schemaMaxProperties", kError, 0, 0, 0, 11,
         "Object at <root> has 2 properties, maximum is 1"}}},
      {"seven required names on an empty mapping, in list order",
       "{}",
       R"({"required": ["a", "b", "c", "d", "e", "f", "g"]})",
       {
           {"schemaRequired", kError, 0, 0, 0, 1,
            "Object at <root> is missing required property 'a'. Expected: a, b, c, d, e, ... "
            "(7 total)."},
           {"schemaRequired", kError, 0, 0, 0, 1,
            "Object at <root> is missing required property 'b'. Expected: a, b, c, d, e, ... "
            "(7 total)."},
           {"schemaRequired", kError, 0, 0, 0, 1,
            "Object at <root> is missing required property 'c'. Expected: a, b, c, d, e, ... "
            "(7 total)."},
           {"schemaRequired", kError, 0, 0, 0, 1,
            "Object at <root> is missing required property 'd'. Expected: a, b, c, d, e, ... "
            "(7 total)."},
           {"schemaRequired", kError, 0, 0, 0, 1,
            "Object at <root> is missing required property 'e'. Expected: a, b, c, d, e, ... "
            "(7 total)."},
           {"schemaRequired", kError, 0, 0, 0, 1,
            "Object at <root> is missing required property 'f'. Expected: a, b, c, d, e, ... "
            "(7 total)."},
           {"schemaRequired", kError, 0, 0, 0, 1,
            "Object at <root> is missing required property 'g'. Expected: a, b, c, d, e, ... "
            "(7 total)."},
       }},
      {"five required names: the expected text names all five, present or not",
       "{b: 1, d: 2}",
       R"({"required": ["a", "b", "c", "d", "e"]})",
       {
           {"schemaRequired", kError, 0, 0, 0, 11,
            "Object at <root> is missing required property 'a'. Expected: a, b, c, d, e."},
           {"schemaRequired", kError, 0, 0, 0, 11,
            "Object at <root> is missing required property 'c'. Expected: a, b, c, d, e."},
           {"schemaRequired", kError, 0, 0, 0, 11,
            "Object at <root> is missing required property 'e'. Expected: a, b, c, d, e."},
       }},
      {"an empty required list asks for nothing", "{}", R"({"required": []})", {}},
      {"required 1 is met by the plain key 1", "{1: x}", R"({"required": ["1"]})", {}},
      {"required 1 is met by the quoted key 1", "{'1': x}", R"({"required": ["1"]})", {}},
      {"an alias key and a mapping key name no property",
       "k: &k 1\nm:\n  *k : x\n  {1: a}: y\n",
       R"({"properties": {"m": {"required": ["1"]}}})",
       {{"schemaRequired", kError, 2, 2, 4, 0,
         "Object at m is missing required property '1'. Expected: 1."}}},
      {"an empty mapping: only the counts and required apply",
       "{}",
       R"({"minProperties": 1, "required": ["x"], "additionalProperties": false,
           "propertyNames": {"maxLength": 0}, "dependentRequired": {"x": ["y"]},
           "dependentSchemas": {"x": {"required": ["z"]}}})",
       {
           {"schemaMinProperties", kError, 0, 0, 0, 1,
            "Object at <root> has 0 properties, minimum is 1"},
           {"schemaRequired", kError, 0, 0, 0, 1,
            "Object at <root> is missing required property 'x'. Expected: x."},
       }},
  });
}

// A key listed in properties never reaches the patterns, so the oversized pattern is reported for
// b but not for a; b then also counts as additional because nothing matched it. Pattern order is
// by pattern text: "b" is written first, yet the failure from "a" comes first. The two long
// strings sit on either side of the 1024-byte limit. At the limit, the key fills characters 1 to
// 1024, putting the value at 1027, and the message keeps 9 characters of "Value at " plus 191 of
// the key. The R"j( delimiter is needed where a pattern ends in a parenthesis followed by a quote,
// which would close a plain R"( literal.
TEST(MappingConstraints, PropertiesPatternsAndAdditional) {
  const std::string long_pattern(1025, 'x');
  const std::string limit_pattern(1024, 'x');
  run_cases({
      {"a key in properties is checked only against its property schema",
       "{ab: 5}",
       R"({"properties": {"ab": {"type": "string"}},
           "patternProperties": {"a": {"type": "boolean"}}, "additionalProperties": false})",
       {{"schemaType", kError, 0, 5, 0, 6,
         "Value at ab does not match type: expected string, got integer"}}},
      {"a key matched by two patterns is checked against both, in pattern order",
       "{ab: x}",
       R"({"patternProperties": {"b": {"maxLength": 0}, "a": {"minLength": 2}},
           "additionalProperties": false})",
       {
           {"schemaMinLength", kError, 0, 5, 0, 6, "Value at ab is too short: 1 chars (minimum 2)"},
           {"schemaMaxLength", kError, 0, 5, 0, 6, "Value at ab is too long: 1 chars (maximum 0)"},
       }},
      {"an anchored pattern does not match inside the key",
       "{ax-b: 1}",
       R"({"patternProperties": {"^x-": {"type": "string"}}, "additionalProperties": false})",
       {{"schemaAdditionalProperty", kWarning, 0, 1, 0, 5,
         "Additional property 'ax-b' is not allowed at <root>"}}},
      {"an unanchored pattern matches anywhere in the key",
       "{ax-b: 1}",
       R"({"patternProperties": {"x-": {"type": "string"}}, "additionalProperties": false})",
       {{"schemaType", kError, 0, 7, 0, 8,
         "Value at ax-b does not match type: expected string, got integer"}}},
      {"a pattern over 1024 bytes is reported on each value that reaches it and never matches",
       "{a: 1, b: 2}",
       R"({"properties": {"a": {}}, "patternProperties": {")" + long_pattern +
           R"(": {"type": "string"}}, "additionalProperties": false})",
       {
           {"schemaPatternLimit", kWarning, 0, 10, 0, 11,
            "Pattern at <root> exceeds maximum length (1024 chars) and was not validated"},
           {"schemaAdditionalProperty", kWarning, 0, 7, 0, 8,
            "Additional property 'b' is not allowed at <root>"},
       }},
      {"a pattern of 1024 bytes is evaluated",
       "{" + limit_pattern + ": 2}",
       R"({"patternProperties": {")" + limit_pattern + R"(": {"type": "string"}}})",
       {{"schemaType", kError, 0, 1027, 0, 1028,
         "Value at " + std::string(191, 'x') + "\u2026"}}}, // cut at 200 characters
      {"a pattern that does not compile is reported on every value",
       "{a: 1, b: 2}",
       R"j({"patternProperties": {"(?<=a+)": {"type": "string"}}})j",
       {
           {"schemaPatternLimit", kWarning, 0, 4, 0, 5,
            "Pattern at <root> could not be compiled and was not validated"},
           {"schemaPatternLimit", kWarning, 0, 10, 0, 11,
            "Pattern at <root> could not be compiled and was not validated"},
       }},
      {"a lookahead pattern selects its keys",
       "{a: 1, x-b: 2, c: 3}",
       R"j({"patternProperties": {"^(?!x-)": {"type": "string"}},
            "additionalProperties": false})j",
       {
           {"schemaType", kError, 0, 4, 0, 5,
            "Value at a does not match type: expected string, got integer"},
           {"schemaAdditionalProperty", kWarning, 0, 7, 0, 10,
            "Additional property 'x-b' is not allowed at <root>"},
           {"schemaType", kError, 0, 18, 0, 19,
            "Value at c does not match type: expected string, got integer"},
       }},
      {"additionalProperties false reports scalar keys on the key, not alias keys",
       "k: &k x\nm:\n  *k : 1\n  y: 2\n",
       R"({"properties": {"k": {}, "m": {"additionalProperties": false}}})",
       {{"schemaAdditionalProperty", kWarning, 3, 2, 3, 3,
         "Additional property 'y' is not allowed at m"}}},
      {"additionalProperties as a schema validates the value at the child path",
       "{a: x}",
       R"({"additionalProperties": {"type": "integer"}})",
       {{"schemaType", kError, 0, 4, 0, 5,
         "Value at a does not match type: expected integer, got string"}}},
      {"a nested mapping reports with its own path",
       "deploy:\n  template:\n    extra: 1\n",
       R"({"properties": {"deploy": {"properties": {"template": {"additionalProperties": false}}}}})",
       {{"schemaAdditionalProperty", kWarning, 2, 4, 2, 9,
         "Additional property 'extra' is not allowed at deploy.template"}}},
  });
}

TEST(MappingConstraints, PropertyNamesLandOnTheKey) {
  run_cases({
      {"each key is validated as a string, with the mapping's path, in a later document too",
       "a: 1\n---\nabc: 1\nabcd: 2\n",
       R"({"propertyNames": {"maxLength": 3}})",
       {{"schemaMaxLength", kError, 3, 0, 3, 4,
         "Value at <root> is too long: 4 chars (maximum 3)"}}},
      {"the plain key 1 is a string to propertyNames",
       "{1: a}",
       R"({"propertyNames": {"type": "integer"}})",
       {{"schemaType", kError, 0, 1, 0, 2,
         "Value at <root> does not match type: expected integer, got string"}}},
      {"a quoted key's range includes its quotes",
       "{'ab': 1}",
       R"({"propertyNames": {"pattern": "^a$"}})",
       {{"schemaPattern", kError, 0, 1, 0, 5, "Value at <root> does not match pattern: ^a$"}}},
      {"a nested mapping names its own path",
       "outer: {Bad: 1, good: 2}",
       R"({"properties": {"outer": {"propertyNames": {"pattern": "^[a-z]+$"}}}})",
       {{"schemaPattern", kError, 0, 8, 0, 11, "Value at outer does not match pattern: ^[a-z]+$"}}},
  });
}

// Both the YAML and the schema write the five triggers as e, c, a, d, b, so the expected a to e
// cannot come from either written order. Missing names are reported on the whole mapping, since
// there is no key to point at. A dependent schema is applied to that same mapping, but a failing
// value inside it still reports its own place: x at character 10, path b. The "$ref" row would
// apply the root schema to the same mapping again and again if the cycle were not cut. The older
// keyword takes its meaning from the value: a list acts as dependentRequired, an object as
// dependentSchemas.
TEST(MappingConstraints, DependenciesComeOutByName) {
  run_cases({
      {"dependentRequired reports each missing name in list order",
       "{a: 1}",
       R"({"dependentRequired": {"a": ["b", "c"]}})",
       {
           {"schemaDependentRequired", kError, 0, 0, 0, 5,
            "Property 'b' is required when 'a' is present at <root>"},
           {"schemaDependentRequired", kError, 0, 0, 0, 5,
            "Property 'c' is required when 'a' is present at <root>"},
       }},
      {"dependentRequired without its trigger",
       "{x: 1}",
       R"({"dependentRequired": {"a": ["b", "c"]}})",
       {}},
      {"dependentRequired triggers in name order",
       "{e: 1, c: 1, a: 1, d: 1, b: 1}",
       R"({"dependentRequired": {"e": ["z"], "c": ["z"], "a": ["z"], "d": ["z"], "b": ["z"]}})",
       {
           {"schemaDependentRequired", kError, 0, 0, 0, 29,
            "Property 'z' is required when 'a' is present at <root>"},
           {"schemaDependentRequired", kError, 0, 0, 0, 29,
            "Property 'z' is required when 'b' is present at <root>"},
           {"schemaDependentRequired", kError, 0, 0, 0, 29,
            "Property 'z' is required when 'c' is present at <root>"},
           {"schemaDependentRequired", kError, 0, 0, 0, 29,
            "Property 'z' is required when 'd' is present at <root>"},
           {"schemaDependentRequired", kError, 0, 0, 0, 29,
            "Property 'z' is required when 'e' is present at <root>"},
       }},
      {"the older dependencies keyword in its list form",
       "{a: 1}",
       R"({"dependencies": {"a": ["b"]}})",
       {{"schemaDependentRequired", kError, 0, 0, 0, 5,
         "Property 'b' is required when 'a' is present at <root>"}}},
      {"dependentSchemas: a missing name lands on the mapping, in a later document too",
       "x: 1\n---\na: 1\nb: 2\n",
       R"({"dependentSchemas": {"a": {"required": ["z"]}}})",
       {{"schemaRequired", kError, 2, 0, 4, 0,
         "Object at <root> is missing required property 'z'. Expected: z."}}},
      {"dependentSchemas: copied values keep their own ranges and paths",
       "{a: 1, b: x}",
       R"({"dependentSchemas": {"a": {"properties": {"b": {"type": "integer"}}}}})",
       {{"schemaType", kError, 0, 10, 0, 11,
         "Value at b does not match type: expected integer, got string"}}},
      {"dependentSchemas triggers in name order, nested path",
       "m: {c: 1, a: 1, b: 1}",
       R"({"properties": {"m": {"dependentSchemas": {
             "c": {"required": ["z3"]}, "a": {"required": ["z1"]}, "b": {"required": ["z2"]}}}}})",
       {
           {"schemaRequired", kError, 0, 3, 0, 20,
            "Object at m is missing required property 'z1'. Expected: z1."},
           {"schemaRequired", kError, 0, 3, 0, 20,
            "Object at m is missing required property 'z2'. Expected: z2."},
           {"schemaRequired", kError, 0, 3, 0, 20,
            "Object at m is missing required property 'z3'. Expected: z3."},
       }},
      {"a dependent schema that refers back to the whole schema ends",
       "{a: 1, b: {a: 2}}",
       R"({"dependentSchemas": {"a": {"$ref": "#"}}, "propertyNames": {"$ref": "#"}})",
       {}},
      {"the older dependencies keyword in its schema form",
       "{a: 1}",
       R"({"dependencies": {"a": {"maxProperties": 0}}})",
       {{"schemaMaxProperties", kError, 0, 0, 0, 5,
         "Object at <root> has 1 properties, maximum is 0"}}},
  });
}

// This keyword has to run last, because what is left over depends on what properties and the
// combinators have already evaluated: a comes from properties, b from the allOf branch, and only c
// remains. With false the range is the key, as for c at 13 to 14; with a schema it is the value,
// as for 2 at 10 to 11. In the ordering row the anyOf branch fails on "r", but that inner failure
// is not listed; one summary under schemaType stands for the whole anyOf. An empty mapping has no
// keys left over, so even false reports nothing.
TEST(MappingConstraints, UnevaluatedProperties) {
  run_cases({
      {"keys named by properties or an allOf branch are evaluated",
       "{a: 1, b: 2, c: 3}",
       R"({"properties": {"a": {}}, "allOf": [{"properties": {"b": {}}}],
           "unevaluatedProperties": false})",
       {{"schemaUnevaluatedProperty", kWarning, 0, 13, 0, 14,
         "Unevaluated property 'c' is not allowed at <root>"}}},
      {"a schema validates each unevaluated value at its child path",
       "{a: 1, b: 2}",
       R"({"properties": {"a": {}}, "unevaluatedProperties": {"type": "string"}})",
       {{"schemaType", kError, 0, 10, 0, 11,
         "Value at b does not match type: expected string, got integer"}}},
      {"own keywords, then combinators, then unevaluated properties",
       "{c: 1}",
       R"({"required": ["q"], "anyOf": [{"required": ["r"]}], "unevaluatedProperties": false})",
       {
           {"schemaRequired", kError, 0, 0, 0, 5,
            "Object at <root> is missing required property 'q'. Expected: q."},
           {"schemaType", kError, 0, 0, 0, 5,
            "Value at <root> does not match any of the 1 allowed schemas (anyOf)"},
           {"schemaUnevaluatedProperty", kWarning, 0, 1, 0, 2,
            "Unevaluated property 'c' is not allowed at <root>"},
       }},
      {"an empty mapping", "{}", R"({"unevaluatedProperties": false})", {}},
  });
}

} // namespace
