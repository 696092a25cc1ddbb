// The keywords about one scalar: pattern, lengths, numeric bounds, multipleOf, format, content
// checks and const.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schema_validation/scalar_constraints/number_text.hpp"
#include "validation_fixture.hpp"

namespace {

using kavex_test::Case;
using kavex_test::Expected;
using kavex_test::run_cases;

Expected error(const char* code, std::uint32_t end, std::string message) {
  return {code, 1, 0, 0, 0, end, std::move(message)};
}
// Same range rule as `error`, with severity 2. The rows use it for format and content findings,
// and for patterns that were not validated, where the value has not been shown to be wrong.
Expected warning(const char* code, std::uint32_t end, std::string message) {
  return {code, 2, 0, 0, 0, end, std::move(message)};
}

// A boolean exclusiveMinimum changes how `minimum` compares, while a numeric one is a bound of its
// own. Both bounds are checked independently, so 3 against minimum 5 and exclusiveMinimum 4 yields
// two errors. multipleOf allows no rounding tolerance: 2.5 / 0.5 is exactly 5, but 0.3 / 0.1 in
// doubles is 2.9999999999999996, so 0.3 is rejected. A zero or negative divisor disables the
// check, and NaN must stay silent under all three keywords at once.
TEST(ScalarConstraintsTest, Numbers) {
  // Each row gives a name, the YAML text, the schema as JSON and the full list of expected
  // diagnostics; an empty list asserts that nothing is reported.
  run_cases({
      {"boolean exclusiveMinimum",
       "5",
       R"({"minimum":5,"exclusiveMinimum":true})",
       {error("schemaMinimum", 1, "Value at <root> is below exclusive minimum 5")}},
      {"minimum inclusive", "5", R"({"minimum":5,"exclusiveMinimum":false})", {}},
      {"minimum alone", "5", R"({"minimum":5})", {}},
      {"number exclusiveMinimum",
       "5",
       R"({"exclusiveMinimum":5})",
       {error("schemaMinimum", 1, "Value at <root> is below exclusive minimum 5")}},
      {"minimum and exclusiveMinimum both hold", "5", R"({"minimum":5,"exclusiveMinimum":4})", {}},
      {"both report",
       "3",
       R"({"minimum":5,"exclusiveMinimum":4})",
       {error("schemaMinimum", 1, "Value at <root> is below minimum 5"),
        error("schemaMinimum", 1, "Value at <root> is below exclusive minimum 4")}},
      {"maximum with a fraction",
       "10",
       R"({"maximum":9.5})",
       {error("schemaMaximum", 2, "Value at <root> is above maximum 9.5")}},
      {"boolean exclusiveMaximum",
       "10",
       R"({"maximum":10,"exclusiveMaximum":true})",
       {error("schemaMaximum", 2, "Value at <root> is above exclusive maximum 10")}},
      {"number exclusiveMaximum",
       "10",
       R"({"exclusiveMaximum":10})",
       {error("schemaMaximum", 2, "Value at <root> is above exclusive maximum 10")}},
      {"hex is a number",
       "0x10",
       R"({"maximum":15})",
       {error("schemaMaximum", 4, "Value at <root> is above maximum 15")}},
      {"quoted is not a number", "'16'", R"({"maximum":15})", {}},
      {"plain text is not a number", "abc", R"({"minimum":1})", {}},
      {"infinity compares",
       ".inf",
       R"({"maximum":10})",
       {error("schemaMaximum", 4, "Value at <root> is above maximum 10")}},
      {"NaN never reports", ".nan", R"({"maximum":10,"minimum":20,"multipleOf":3})", {}},
      {"big bound written out",
       "1e22",
       R"({"maximum":1e21})",
       {error("schemaMaximum", 4, "Value at <root> is above maximum 1000000000000000000000")}},
      {"multipleOf 0.5 accepts 2.5", "2.5", R"({"multipleOf":0.5})", {}},
      {"multipleOf 0.5 rejects 2.6",
       "2.6",
       R"({"multipleOf":0.5})",
       {error("schemaMultipleOf", 3, "Value at <root> must be a multiple of 0.5")}},
      {"multipleOf 0.1 rejects 0.3",
       "0.3",
       R"({"multipleOf":0.1})",
       {error("schemaMultipleOf", 3, "Value at <root> must be a multiple of 0.1")}},
      {"multipleOf 0.5 accepts 4", "4", R"({"multipleOf":0.5})", {}},
      {"multipleOf 0 never checked", "3", R"({"multipleOf":0})", {}},
      {"multipleOf negative never checked", "3", R"({"multipleOf":-2})", {}},
      {"plain string that reads as a number gets both",
       "0755",
       R"({"maxLength":2,"maximum":10})",
       {error("schemaMaxLength", 4, "Value at <root> is too long: 4 chars (maximum 2)")}},
      {"plain string that reads as a float",
       "1e5",
       R"({"type":"number","maximum":10})",
       {error("schemaMaximum", 3, "Value at <root> is above maximum 10")}},
  });
}

// These keywords apply to string values only, so quoting decides: '42' is matched against the
// pattern, while plain 42 and a custom-tagged value are skipped. A pattern is searched for
// anywhere in the value unless it is anchored, which is why "a" accepts "ba" and "^a" does not.
TEST(ScalarConstraintsTest, StringKeywords) {
  // One byte over the 1024 limit, so the pattern is not evaluated and the value gets a warning
  // instead of a mismatch.
  const std::string long_pattern(1025, 'a');
  // Exactly at the limit, so it is still evaluated and fails on the value "a". The resulting
  // message is cut at 200 bytes plus an ellipsis: the 40 bytes before the pattern leave room for
  // 160 of its letters.
  const std::string limit_pattern(1024, 'a');
  // Tells a byte limit from a character limit: 400 characters are well under 1024, but their 1200
  // bytes are over it. Counting characters would evaluate the pattern and report a mismatch
  // instead.
  std::string three_byte;
  for (int i = 0; i < 400; ++i)
    three_byte += "\u20ac"; // 400 characters of 3 bytes
  // In the runaway row the lookahead passes, then (a+)+ can split the 30 letters in 2^29 ways,
  // none of which reaches the end because of the final "b". The match limit ends that search, and
  // the outcome is a warning, not a mismatch.
  run_cases({
      {"anchored pattern rejects",
       "ba",
       R"({"pattern":"^a"})",
       {error("schemaPattern", 2, "Value at <root> does not match pattern: ^a")}},
      {"unanchored search accepts", "ba", R"({"pattern":"a"})", {}},
      {"pattern applies to quoted 42",
       "'42'",
       R"({"pattern":"^x"})",
       {error("schemaPattern", 4, "Value at <root> does not match pattern: ^x")}},
      {"pattern skips plain 42", "42", R"({"pattern":"^x"})", {}},
      {"pattern skips a custom tag", "!t 42", R"({"pattern":"^x"})", {}},
      {"pattern applies to block scalars",
       "|\n  ab\n",
       R"({"pattern":"^x"})",
       {{"schemaPattern", 1, 0, 0, 2, 0, "Value at <root> does not match pattern: ^x"}}},
      {"pattern that does not compile",
       "a",
       R"j({"pattern":"(?<=a+)b"})j",
       {warning("schemaPatternLimit", 1,
                "Pattern at <root> could not be compiled and was not validated")}},
      {"lookahead accepts", "https://x", R"j({"pattern":"^(?!(?:meta|local)$).*$"})j", {}},
      {"lookahead rejects",
       "meta",
       R"j({"pattern":"^(?!(?:meta|local)$).*$"})j",
       {error("schemaPattern", 4,
              "Value at <root> does not match pattern: ^(?!(?:meta|local)$).*$")}},
      {"backreference", "abca", R"j({"pattern":"^(\\w).*\\1$"})j", {}},
      {"a runaway pattern stops at its match limit",
       std::string(30, 'a') + "b",
       R"j({"pattern":"^(?!b)(a+)+$"})j",
       {warning("schemaPatternLimit", 31,
                "Pattern at <root> reached its match limit and was not validated")}},
      {"too long",
       "a",
       R"({"pattern":")" + long_pattern + R"("})",
       {warning("schemaPatternLimit", 1,
                "Pattern at <root> exceeds maximum length (1024 chars) and was not validated")}},
      {"1024 bytes is evaluated",
       "a",
       R"({"pattern":")" + limit_pattern + R"("})",
       {error("schemaPattern", 1,
              ("Value at <root> does not match pattern: " + limit_pattern).substr(0, 200) +
                  "\u2026")}},
      {"limit counts bytes",
       "a",
       R"({"pattern":")" + three_byte + R"("})",
       {warning("schemaPatternLimit", 1,
                "Pattern at <root> exceeds maximum length (1024 chars) and was not validated")}},
      {"minLength counts characters",
       "\u00e9\u00e9",
       R"({"minLength":3})",
       {error("schemaMinLength", 2, "Value at <root> is too short: 2 chars (minimum 3)")}},
      {"maxLength",
       "abcd",
       R"({"maxLength":3})",
       {error("schemaMaxLength", 4, "Value at <root> is too long: 4 chars (maximum 3)")}},
      {"lengths skip numbers", "12345", R"({"maxLength":3})", {}},
  });
}

// Both items share one pattern that cannot be compiled. A failure already met on the first item
// must not silence the second, or "b" would pass for validated.
TEST(ScalarConstraintsTest, RepeatedCompileFailureWarnsEachTime) {
  const auto diagnostics =
      kavex_test::validate_text("[a, b]", R"j({"items":{"pattern":"(?<=a+)b"}})j");
  // Stops the test here on a wrong count, since the lines below index both elements.
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].code_text(), "schemaPatternLimit");
  EXPECT_EQ(diagnostics[1].code_text(), "schemaPatternLimit");
}

TEST(ScalarConstraintsTest, FormatAndContent) {
  // The false that ends some rows turns these checks off; the same a@b warns in the next row. In
  // the base16 and base32 row only the lower-case item fails both alternatives, giving columns 17
  // to 25.
  run_cases({
      {"format off", "a@b", R"({"format":"email"})", {}, false},
      {"email without a dot",
       "a@b",
       R"({"format":"email"})",
       {warning("schemaFormat", 3, "String at <root> does not match format 'email'")}},
      {"unknown format name", "a@b", R"({"format":"Email"})", {}},
      {"valid base64", "aGVsbG8=", R"({"contentEncoding":"base64"})", {}},
      {"padding removed",
       "aGVsbG8",
       R"({"contentEncoding":"base64"})",
       {warning("schemaContentEncoding", 7, "String at <root> is not valid base64 encoded data")}},
      {"unknown encoding skips everything",
       "'{'",
       R"({"contentEncoding":"base58",)"
       R"("contentMediaType":"application/json"})",
       {}},
      {"content off", "aGVsbG8", R"({"contentEncoding":"base64"})", {}, false},
      {"base16 and base32",
       "[4A4B, MZXW6===, mzxw6===]",
       R"({"items":{"anyOf":[{"contentEncoding":"base16"},{"contentEncoding":"base32"}]}})",
       {{"schemaType", 1, 0, 17, 0, 25,
         "Value at [2] does not match any of the 2 allowed schemas (anyOf)"}}},
      {"invalid JSON content",
       "'{'",
       R"({"contentMediaType":"application/json"})",
       {warning("schemaContentMediaType", 3,
                "String at <root> does not contain valid application/json content")}},
      {"valid JSON content", "'{\"a\": 1}'", R"({"contentMediaType":"application/json"})", {}},
      {"media type with parameters not checked",
       "'{'",
       R"({"contentMediaType":"application/json; charset=utf-8"})",
       {}},
      {"media type failure stops contentSchema",
       "'{'",
       R"({"contentMediaType":"application/json","contentSchema":{"type":"integer"}})",
       {warning("schemaContentMediaType", 3,
                "String at <root> does not contain valid application/json content")}},
      {"content schema on decoded text",
       "data: aGVsbG8=",
       R"({"properties":{"data":{"contentEncoding":"base64","contentSchema":{"type":"object"}}}})",
       {{"schemaType", 1, 0, 0, 0, 5,
         "Value at data.(content) does not match type: expected object, got string"}}},
      {"content schema without encoding loads the text",
       "|\n  a: 1\n  b: x\n",
       R"({"contentSchema":{"properties":{"b":{"type":"integer"}}}})",
       {{"schemaType", 1, 1, 3, 1, 4,
         "Value at (content).b does not match type: expected integer, got string"}}},
      {"content that does not load",
       "'[a'",
       R"({"contentSchema":{}})",
       {warning("schemaContentSchema", 4,
                "Decoded content at <root> could not be parsed as YAML")}},
      {"empty content loads no documents", "''", R"({"contentSchema":{"type":"integer"}})", {}},
  });
}

// Equality respects the type, so 1.0 differs from 1. The mapping row is silent because its value
// equals the constant; a mapping that differs is reported, as EnumAndConstCompareCollections
// expects.
TEST(ScalarConstraintsTest, Const) {
  run_cases({
      {"quoted a equals the string a", "'a'", R"({"const":"a"})", {}},
      {"float never equals an integer",
       "1.0",
       R"({"const":1})",
       {error("schemaConst", 3, "Value at <root> must equal 1")}},
      {"const on a mapping never reported", "a: 1", R"({"const":{"a":1}})", {}},
      {"const object text",
       "x",
       R"({"const":{"b":[1,2.5,null]}})",
       {error("schemaConst", 1, "Value at <root> must equal {\"b\":[1,2.5,null]}")}},
      {"null", "~", R"({"const":null})", {}},
  });
}

// Bounds appear in messages as plain decimals, with the shortest digits that identify the number
// and no exponent.
TEST(ScalarConstraintsTest, BoundText) {
  using schema_validation::scalar_constraints::bound_text;
  EXPECT_EQ(bound_text(5), "5");
  EXPECT_EQ(bound_text(0.1), "0.1");
  EXPECT_EQ(bound_text(2.5), "2.5");
  EXPECT_EQ(bound_text(-3), "-3");
  EXPECT_EQ(bound_text(1e21), "1000000000000000000000");
  // Fixed six-decimal formatting, as in std::to_string, would print this bound as 0.000000.
  EXPECT_EQ(bound_text(1e-7), "0.0000001");
}

} // namespace
