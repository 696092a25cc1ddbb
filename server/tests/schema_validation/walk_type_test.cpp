// The validation walk and the type check: type names, the YAML 1.1 readings of plain scalars,
// enum, message capping, path text, the depth limit and aliases.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schema_validation/support/walk_support.hpp"
#include "validation_fixture.hpp"

namespace {

using kavex_test::Case;
using kavex_test::Expected;
using kavex_test::run_cases;
using kavex_test::validate_text;

// Each row must give exactly the listed diagnostics, so an extra one fails too. A scalar's range
// ends one past its last character and takes in its quotes: '5' covers columns 0 to 3. A flow
// collection's range ends at the column of its closing bracket, so {a: 1} starting at column 2
// ends at 7. The kind comes from how the value is written, which makes 5.0 a number although its
// value is whole.
TEST(WalkTypeTest, TypeTable) {
  run_cases({
      {"string is not integer",
       "abc",
       R"({"type":"integer"})",
       {{"schemaType", 1, 0, 0, 0, 3,
         "Value at <root> does not match type: expected integer, got string"}}},
      {"type list text",
       "5",
       R"({"type":["string","null"]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match type: expected string | null, got integer"}}},
      {"integer satisfies number", "5", R"({"type":"number"})", {}},
      {"float is not integer",
       "5.0",
       R"({"type":"integer"})",
       {{"schemaType", 1, 0, 0, 0, 3,
         "Value at <root> does not match type: expected integer, got number"}}},
      {"quoted 5 is a string",
       "'5'",
       R"({"type":"integer"})",
       {{"schemaType", 1, 0, 0, 0, 3,
         "Value at <root> does not match type: expected integer, got string"}}},
      {"null and boolean",
       "[null, true]",
       R"({"items":{"type":"string"}})",
       {{"schemaType", 1, 0, 1, 0, 5,
         "Value at [0] does not match type: expected string, got null"},
        {"schemaType", 1, 0, 7, 0, 11,
         "Value at [1] does not match type: expected string, got boolean"}}},
      {"mapping and sequence (a flow span ends at its closing bracket)",
       "- {a: 1}\n- [1]",
       R"({"items":{"type":"string"}})",
       {{"schemaType", 1, 0, 2, 0, 7,
         "Value at [0] does not match type: expected string, got object"},
        {"schemaType", 1, 1, 2, 1, 4,
         "Value at [1] does not match type: expected string, got array"}}},
      {"custom tag reads as string", "!thing 5", R"({"type":"string"})", {}},
      {"unknown type name matches nothing",
       "a",
       R"({"type":"text"})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match type: expected text, got string"}}},
      {"failed type hides the rest",
       "5",
       R"({"type":"string","minLength":10,"enum":["x"]})",
       {{"schemaType", 1, 0, 0, 0, 1,
         "Value at <root> does not match type: expected string, got integer"}}},
  });
}

// What a plain 1.1-only spelling gives depends on the schema's type. Where a boolean is wanted it
// is an error with a hint, where a string is allowed it is a warning (severity 2), and without a
// type it is nothing. Quoting the scalar or turning `yaml12` off removes both the hint and the
// warning.
TEST(WalkTypeTest, Yaml11Readings) {
  // The hint is appended to the ordinary mismatch text, and the diagnostic then carries its own
  // code in place of "schemaType".
  const std::string yes_type =
      "Value at <root> does not match type: expected boolean, got string. \"yes\" is not a "
      "boolean in YAML 1.2 \u2014 use true instead. (In YAML 1.1, \"yes\" was a boolean.)";
  const std::string off_type =
      "Value at <root> does not match type: expected boolean, got string. \"off\" is not a "
      "boolean in YAML 1.2 \u2014 use false instead. (In YAML 1.1, \"off\" was a boolean.)";
  const std::string on_warning =
      "Value at <root> is a string in YAML 1.2 but a boolean in YAML 1.1. Most tools use 1.1 "
      "parsers and will interpret \"on\" as true. Quote it (\"on\") or use true.";
  // 0755 is 7*64 + 5*8 + 5 = 493. The suggested spelling puts 0o in place of the leading zero.
  const std::string octal_warning =
      "Value at <root> is a string in YAML 1.2 but octal 493 in YAML 1.1. Quote it (\"0755\") "
      "or use 0o755 (YAML 1.2 only).";
  // The two trailing flags of some rows are `format_validation` and `yaml12`, so "true, false"
  // selects YAML 1.1. In that mode yes passes as a boolean where one is expected but is still
  // named a string when an integer is. The huge octal has 24 digits after its zero, 72 bits in
  // all, which is more than 64 bits hold; the message then names 0 and still quotes the digits in
  // full.
  run_cases({
      {"1.2 yes against boolean",
       "yes",
       R"({"type":"boolean"})",
       {{"schemaYaml11BooleanType", 1, 0, 0, 0, 3, yes_type}}},
      {"1.2 off suggests false",
       "off",
       R"({"type":["boolean","null"]})",
       {{"schemaYaml11BooleanType", 1, 0, 0, 0, 3, off_type}}},
      {"quoted yes is an ordinary mismatch",
       "\"yes\"",
       R"({"type":"boolean"})",
       {{"schemaType", 1, 0, 0, 0, 5,
         "Value at <root> does not match type: expected boolean, got string"}}},
      {"1.1 yes is a boolean", "yes", R"({"type":"boolean"})", {}, true, false},
      {"1.1 yes against integer stays a string",
       "yes",
       R"({"type":"integer"})",
       {{"schemaType", 1, 0, 0, 0, 3,
         "Value at <root> does not match type: expected integer, got string"}},
       true,
       false},
      {"1.2 on against string warns",
       "on",
       R"({"type":"string"})",
       {{"schemaYaml11Boolean", 2, 0, 0, 0, 2, on_warning}}},
      {"1.2 octal against string warns",
       "0755",
       R"({"type":"string"})",
       {{"schemaYaml11Octal", 2, 0, 0, 0, 4, octal_warning}}},
      {"warnings with a type list",
       "0755",
       R"({"type":["string","integer"]})",
       {{"schemaYaml11Octal", 2, 0, 0, 0, 4, octal_warning}}},
      {"quoted on gives no warning", "'on'", R"({"type":"string"})", {}},
      {"no type, no warning", "on", R"({})", {}},
      {"1.1 mode gives no warning", "on", R"({"type":"string"})", {}, true, false},
      {"huge octal names 0",
       "0777777777777777777777777",
       R"({"type":"string"})",
       {{"schemaYaml11Octal", 2, 0, 0, 0, 25,
         "Value at <root> is a string in YAML 1.2 but octal 0 in YAML 1.1. Quote it "
         "(\"0777777777777777777777777\") or use 0o777777777777777777777777 (YAML 1.2 only)."}}},
  });
}

// Values are compared by kind as well as value: 1.0 is not 1, while 0x10 is read as 16 and True as
// true before comparing. The message lists at most five values as JSON, with strings quoted, and
// counts the rest, so seven values end in "and 2 more".
TEST(WalkTypeTest, Enum) {
  run_cases({
      {"float never equals an integer",
       "1.0",
       R"({"enum":[1,2,3]})",
       {{"schemaEnum", 1, 0, 0, 0, 3, "Value at <root> must be one of: 1, 2, 3"}}},
      {"integer found", "1", R"({"enum":[1,2,3]})", {}},
      {"seven values list five",
       "x",
       R"({"enum":["a","b",null,true,1.5,6,7]})",
       {{"schemaEnum", 1, 0, 0, 0, 1,
         "Value at <root> must be one of: \"a\", \"b\", null, true, 1.5, ... and 2 more"}}},
      {"a collection never equals a scalar",
       "{a: 1}\n",
       R"({"enum":[1]})",
       {{"schemaEnum", 1, 0, 0, 0, 5, "Value at <root> must be one of: 1"}}},
      {"a sequence equals a sequence", "[1]", R"({"enum":[[1]]})", {}},
      {"bool spellings", "True", R"({"enum":[true]})", {}},
      {"null", "~", R"({"enum":[null]})", {}},
      {"hex integer", "0x10", R"({"enum":[16]})", {}},
      {"empty enum rejects everything",
       "a",
       R"({"enum":[]})",
       {{"schemaEnum", 1, 0, 0, 0, 1, "Value at <root> must be one of: "}}},
  });
}

TEST(WalkTypeTest, MessagesAreCappedAt200Characters) {
  // A pattern long enough to push the message past 200 characters, in multi-byte characters so
  // the cut must land on a character boundary.
  const std::string pattern(170, 'a');
  // The one-character value cannot match a run of 170 letters, so the pattern message is the
  // single diagnostic.
  auto diagnostics = validate_text("é", R"({"pattern":")" + pattern + R"("})");
  ASSERT_EQ(diagnostics.size(), 1u);
  // The fixed text is 40 characters long, so the full message has 210 and loses its last 10.
  const std::string full = "Value at <root> does not match pattern: " + pattern;
  ASSERT_GT(full.size(), 200u);
  // The ellipsis is added after the 200 kept characters and does not count towards them. This
  // message is plain ASCII, so cutting by bytes gives the same text here.
  EXPECT_EQ(diagnostics[0].message, full.substr(0, 200) + "\u2026");

  // 160 letters after the 40 fixed characters make exactly 200, the longest message that stays
  // whole and gets no ellipsis.
  const std::string exact(200 - std::string("Value at <root> does not match pattern: ").size(),
                          'b');
  diagnostics = validate_text("é", R"({"pattern":")" + exact + R"("})");
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "Value at <root> does not match pattern: " + exact);

  // The cap counts characters, not bytes: 199 x and one two-byte character are 200 characters in
  // 201 bytes, and only the second accented letter is dropped.
  const auto cut = schema_validation::support::make_diagnostic(
      {}, lsp_types::DiagnosticSeverity::Error, "c", std::string(199, 'x') + "\u00e9\u00e9");
  EXPECT_EQ(cut.message, std::string(199, 'x') + "\u00e9\u2026");
}

// A segment in square brackets attaches directly, while other segments, a parenthesised one
// included, get a dot unless the text so far is empty. That is why an empty first segment leaves
// no leading dot.
TEST(WalkTypeTest, FormatPath) {
  using schema_validation::support::format_path;
  EXPECT_EQ(format_path({}), "<root>");
  EXPECT_EQ(format_path({"a", "[0]", "b"}), "a[0].b");
  EXPECT_EQ(format_path({"[2]", "name"}), "[2].name");
  EXPECT_EQ(format_path({"", "a"}), "a");
  EXPECT_EQ(format_path({"data", "(content)", "name"}), "data.(content).name");
}

TEST(WalkTypeTest, PathOfNestedNodes) {
  run_cases({{"third item's key",
              "- name: 1\n- name: 2\n- name: x",
              R"({"items":{"properties":{"name":{"type":"integer"}}}})",
              {{"schemaType", 1, 2, 8, 2, 9,
                "Value at [2].name does not match type: expected integer, got string"}}}});
}

// Nested single-key mappings: `levels` mappings, the scalar x at depth `levels`.
std::string nested_mapping(int levels) {
  std::string text;
  // Each opening is four characters, so the node at depth d starts at column 4 * d. The depth test
  // computes its expected columns from this.
  for (int i = 0; i < levels; ++i)
    text += "{k: ";
  text += "x";
  for (int i = 0; i < levels; ++i)
    text += "}";
  return text;
}

// A chain of `levels` + 1 records, each allowing object or integer and leading through "k" to
// the next. Built by hand: compiled schemas never nest this deep.
schema::SchemaPtr chain(int levels) {
  // Built from the innermost record outwards: the first one has no properties, each later one
  // wraps its predecessor, and the outermost is returned.
  schema::SchemaPtr next;
  for (int i = 0; i <= levels; ++i) {
    auto record = std::make_shared<schema::JsonSchema>();
    // Every mapping passes this type and the string x does not, so a walk that reaches x reports
    // only x.
    record->schema_type = schema::SchemaType{schema::SchemaType::Multiple{{"object", "integer"}}};
    if (next)
      record->properties = schema::SchemaMap{{"k", next}};
    next = std::move(record);
  }
  return next;
}

std::vector<lsp_types::Diagnostic> validate_nested(int levels) {
  std::vector<lsp_types::Diagnostic> diagnostics;
  const std::string text = nested_mapping(levels);
  auto loaded = yaml_parser::loader::load(text);
  EXPECT_TRUE(loaded.has_value());
  // EXPECT_TRUE does not end the function, so this return keeps `front()` from being called on a
  // failed load.
  if (!loaded)
    return diagnostics;
  // 80 is more than the deepest nesting tested (70), so the walk is stopped by its own limit and
  // not by running out of schema.
  const auto schema = chain(80);
  schema_validation::ValidationContext context{diagnostics, loaded->front().line_index(), true,
                                               true};
  schema_validation::validate_node(loaded->front().root, *schema, {}, context, 0);
  return diagnostics;
}

// Depth 64 is the last one validated. With 64 mappings x lies exactly there and gets its ordinary
// type error.
TEST(WalkTypeTest, DepthLimit) {
  const auto at64 = validate_nested(64);
  ASSERT_EQ(at64.size(), 1u);
  EXPECT_EQ(at64[0].code_text(), "schemaType");
  EXPECT_EQ(at64[0].range.start.character, 4u * 64);
  // Deeper: the first node not validated says so, once, whatever lies below it.
  for (int levels : {65, 70}) {
    const auto cut = validate_nested(levels);
    ASSERT_EQ(cut.size(), 1u) << levels;
    EXPECT_EQ(cut[0].code_text(), "schemaDepthLimit");
    EXPECT_EQ(cut[0].severity, lsp_types::DiagnosticSeverity::Information);
    // Column 260 is where depth 65 begins. With 65 levels that node is x itself, with 70 it is a
    // mapping holding five more levels, and both give the same single note.
    EXPECT_EQ(cut[0].range.start.character, 4u * 65) << levels;
  }
}

} // namespace
