// The hover text, byte for byte: which node the cursor finds (the walk and its half-open spans),
// the Markdown of path, kind and value, and the schema section (description or title, type,
// default, examples) with its lookups through properties, items and combinator branches.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "document_store/snapshot.hpp"
#include "hover/hover.hpp"
#include "lsp_types/position.hpp"
#include "lsp_types/text_cut.hpp"
#include "schema/compile.hpp"
#include "json/parse.hpp"

namespace {

using yaml_parser::ColumnUnit;

schema::SchemaPtr compile(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  if (!value)
    return nullptr;
  return schema::parse_schema_with_root(*value, *value, std::nullopt, nullptr, 0);
}

std::string answer_text(const std::optional<hover::Hover>& answer) {
  return answer ? answer->markdown : "<no hover>";
}

// `annotated` with "^" at the cursor; the cursor's editor position comes from the text's own
// index. Expected: the Markdown, or "<no hover>".
void check(std::string annotated, const std::string& expected,
           const schema::SchemaPtr& schema = nullptr) {
  const auto caret = annotated.find('^');
  ASSERT_NE(caret, std::string::npos) << annotated;
  std::string text = annotated;
  text.erase(caret, 1);
  auto snapshot = document_store::Snapshot::build("file:///t.yaml", std::nullopt, text);
  EXPECT_EQ(answer_text(hover::hover_at(snapshot->documents(), static_cast<std::uint32_t>(caret),
                                        schema.get())),
            expected)
      << annotated;
}

// The head every scalar answer starts with (path and value without backticks).
std::string scalar(const std::string& path, const std::string& value) {
  return "**Path:** `" + path + "`\n\n**Type:** scalar\n\n**Value:** `" + value + "`\n";
}

TEST(Hover, TheCursorFindsTheNodeItIsOn) {
  const char* none = "<no hover>";
  struct Row {
    const char* text;
    std::string expected;
  } rows[] = {
      // A key answers with its entry's value.
      {"^a: {b: 1}", "**Path:** `a`\n\n**Type:** mapping\n"},
      {"a: {^b: 1}", scalar("a.b", "1")},
      {"a: {b: ^1}", scalar("a.b", "1")},
      {"spec:\n  containers:\n    - na^me: web\n", scalar("spec.containers[0].name", "web")},
      {"- a\n- b\n- {name: ^c}\n", scalar("[2].name", "c")},
      {"m: [[1, ^2]]", scalar("m[0][1]", "2")},
      {"m: [^[1, 2]]", "**Path:** `m[0]`\n\n**Type:** sequence\n"},
      // The last character of a span is inside; the ":" right after a key is not.
      {"ke^y: 1", scalar("key", "1")},
      {"key^: 1", none},
      {"key: 1^", none},
      // A position on no entry of the root mapping, and one past every root.
      {"a: 1\n^\nb: 2\n", none},
      {"a: 1\n^", none},
      // An entry with a collection key is skipped together with its value.
      {"? [a, b]\n: v^al\n", none},
      {"? [a, b]\n: val\nc: ^d\n", scalar("c", "d")},
      {"a: &x 1\nb: *^x\n", "**Path:** `b`\n\n**Type:** alias\n"},
      // The first document holding the position answers.
      {"a: 1\n---\nb: ^2\n", scalar("b", "2")},
      // A document that is one scalar has the empty path, shown as an empty code span.
      {"hel^lo", "**Path:** ` `\n\n**Type:** scalar\n\n**Value:** `hello`\n"},
      {"a: ^''", scalar("a", " ")},
      // Multi-line values are shown as loaded.
      {"a: |\n  o^ne\n  two\n", scalar("a", "one\ntwo\n")},
  };
  for (const auto& row : rows)
    check(row.text, row.expected);
}

TEST(Hover, CodeSpansShowTheirTextWhateverItHolds) {
  struct Row {
    const char* text;
    std::string expected_value;
  } rows[] = {
      {"a: ^x`y", "``x`y``"},
      {"a: ^x``y`z", "```x``y`z```"},
      // A backtick at an edge would join the fence; spaces at both edges would be stripped.
      {"a: ^'`x'", "`` `x ``"},
      {"a: ^'x`'", "`` x` ``"},
      {"a: ^'`'", "`` ` ``"},
      {"a: ^' x '", "`  x  `"},
      {"a: ^' x'", "` x`"},
      {"a: ^'  '", "`  `"},
      // No backslash escapes inside a code span: a backslash is shown as it is.
      {"a: ^'x\\y'", "`x\\y`"},
  };
  for (const auto& row : rows)
    check(row.text, "**Path:** `a`\n\n**Type:** scalar\n\n**Value:** " + row.expected_value + "\n");
  check("^'`k`': 1", "**Path:** `` `k` ``\n\n**Type:** scalar\n\n**Value:** `1`\n");
}

std::string repeat(const std::string& unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += unit;
  return out;
}

// One schema for the section tests: each property shows one rule.
schema::SchemaPtr section_schema() {
  static const schema::SchemaPtr compiled = compile(R"({
    "description": "the root never shows",
    "properties": {
      "size": {"description": "The size", "type": "integer", "default": 3, "examples": [1, 2]},
      "titled": {"title": "Only a title", "description": ""},
      "long": {"description": ")" + repeat("é", 201) +
                                                    R"("},
      "exact": {"description": ")" + repeat("é", 200) +
                                                    R"("},
      "items": {"type": "array",
                "items": {"properties": {"name": {"title": "Item name", "type": ["string", "null"]}}}},
      "grid": {"type": "array",
               "items": {"type": "array", "description": "row", "items": {"description": "cell"}}},
      "x": {"properties": {"y": {"description": "nested y"}}},
      "x.y": {"description": "dotted"},
      "both": {"description": "direct"},
      "four": {"examples": ["a \"q\" `b`", null, true, 2.5]},
      "blocks": {"examples": [{"b": [1, 2], "a": "x"}, ["p"], {}]},
      "wide": {"examples": [{"k": ")" + repeat("k", 100) +
                                                    R"("}]},
      "fence": {"examples": [["a```b"]]},
      "noexamples": {"type": "string", "examples": []},
      "sdefault": {"default": "say \"hi\"\n"},
      "ndefault": {"default": null},
      "odefault": {"default": {"b": 1, "a": [true, null, 1.5]}},
      "formatonly": {"format": "uri"}
    },
    "allOf": [{"properties": {"both": {"description": "allOf", "properties": {"z": {"description": "z"}}},
                              "fromAll": {"description": "from allOf"}}}],
    "anyOf": [{"properties": {"shared": {"description": "anyOf"}}}],
    "oneOf": [{"properties": {"shared": {"description": "oneOf"}, "fromOne": {"description": "from oneOf"}}}]
  })");
  return compiled;
}

TEST(Hover, TheSchemaSectionFollowsTheValue) {
  const auto schema = section_schema();
  ASSERT_TRUE(schema);
  struct Row {
    const char* text;
    std::string expected;
  } rows[] = {
      {"size: ^5", "**Path:** `size`\n\n**Type:** scalar\n\n**Value:** `5`\n\n\n**Description:** "
                   "The size\n\n**Schema type:** integer\n\n**Default:** 3\n\n**Examples:**\n- "
                   "1\n- 2\n"},
      // The root gets no section; neither does a path that does not resolve, nor a sub-schema
      // without any of the four keywords.
      {"^5", "**Path:** ` `\n\n**Type:** scalar\n\n**Value:** `5`\n"},
      {"unknown: ^5", scalar("unknown", "5")},
      {"size: [^5]", scalar("size[0]", "5")},
      {"formatonly: ^u", scalar("formatonly", "u")},
      {"titled: ^t", scalar("titled", "t") + "\n\n**Description:** Only a title\n"},
      // Cut to 200 characters (not bytes).
      {"exact: ^1", scalar("exact", "1") + "\n\n**Description:** " + repeat("é", 200) + "\n"},
      {"long: ^1", scalar("long", "1") + "\n\n**Description:** " + repeat("é", 199) + "…\n"},
      // Items, and a second index through the items of the items.
      {"items:\n  - name: a\n  - name: ^b\n",
       scalar("items[1].name", "b") +
           "\n\n**Description:** Item name\n\n**Schema type:** string | null\n"},
      {"grid: [^[1, 2]]", "**Path:** `grid[0]`\n\n**Type:** sequence\n\n\n**Description:** "
                          "row\n\n**Schema type:** array\n"},
      {"grid: [[1, ^2]]", scalar("grid[0][1]", "2") + "\n\n**Description:** cell\n"},
      // A key is one property, dots and all.
      {"x.y: ^1", scalar("x.y", "1") + "\n\n**Description:** dotted\n"},
      {"x: {y: ^1}", scalar("x.y", "1") + "\n\n**Description:** nested y\n"},
      // Direct properties first, then allOf, anyOf, oneOf; a direct property is final.
      {"both: ^1", scalar("both", "1") + "\n\n**Description:** direct\n"},
      {"both: {z: ^1}", scalar("both.z", "1")},
      {"fromAll: ^1", scalar("fromAll", "1") + "\n\n**Description:** from allOf\n"},
      {"shared: ^1", scalar("shared", "1") + "\n\n**Description:** anyOf\n"},
      {"fromOne: ^1", scalar("fromOne", "1") + "\n\n**Description:** from oneOf\n"},
      // Defaults as compact JSON.
      {"sdefault: ^1", scalar("sdefault", "1") + "\n\n**Default:** \"say \\\"hi\\\"\\n\"\n"},
      {"ndefault: ^1", scalar("ndefault", "1") + "\n\n**Default:** null\n"},
      {"odefault: ^1",
       scalar("odefault", "1") + "\n\n**Default:** {\"a\":[true,null,1.5],\"b\":1}\n"},
      // Examples: scalars bare, the first three, then the count of the rest.
      {"four: ^1",
       scalar("four", "1") + "\n\n**Examples:**\n- a \"q\" `b`\n- null\n- true\n- *and 1 more*\n"},
      {"noexamples: ^1", scalar("noexamples", "1") + "\n\n**Schema type:** string\n"},
      // Short arrays and objects pretty in a JSON block; long ones compact, cut to 100.
      {"blocks: ^1", scalar("blocks", "1") +
                         "\n\n**Examples:**\n```json\n{\n  \"a\": \"x\",\n  \"b\": [\n    1,\n"
                         "    2\n  ]\n}\n```\n```json\n[\n  \"p\"\n]\n```\n```json\n{}\n```\n"},
      {"wide: ^1",
       scalar("wide", "1") + "\n\n**Examples:**\n- {\"k\":\"" + repeat("k", 93) + "…\n"},
      {"fence: ^1",
       scalar("fence", "1") + "\n\n**Examples:**\n````json\n[\n  \"a```b\"\n]\n````\n"},
  };
  for (const auto& row : rows)
    check(row.text, row.expected, schema);
}

TEST(Hover, AnnotationsBesideAReferenceWin) {
  // "env" refers to a definition with its own description; the text written beside the
  // reference is the one shown, each annotation replacing the target's own.
  const auto schema = compile(R"({"properties": {
    "env": {"$ref": "#/definitions/env", "description": "Variables for every job"},
    "plain": {"$ref": "#/definitions/env"},
    "titled": {"$ref": "#/definitions/bare", "title": "Titled here"},
    "all": {"$ref": "#/definitions/env", "description": "Here", "default": {"A": "1"},
            "examples": ["x"]},
    "chain": {"$ref": "#/definitions/middle"},
    "deep": {"$ref": "#/definitions/middle", "description": "Nearest"},
    "missing": {"$ref": "#/definitions/none", "description": "Not resolved"}},
    "definitions": {
      "env": {"type": "object", "description": "Environment", "default": {},
              "examples": ["y"], "properties": {"KEY": {"$ref": "#/definitions/env",
              "description": "A nested environment"}}},
      "bare": {"type": "string"},
      "middle": {"$ref": "#/definitions/env", "description": "Middle"}}})");
  ASSERT_TRUE(schema);
  const std::string env_tail =
      "\n**Schema type:** object\n\n**Default:** {}\n\n**Examples:**\n- y\n";
  struct Row {
    const char* text;
    std::string expected;
  } rows[] = {
      {"env: ^x", scalar("env", "x") + "\n\n**Description:** Variables for every job\n" + env_tail},
      {"plain: ^x", scalar("plain", "x") + "\n\n**Description:** Environment\n" + env_tail},
      {"titled: ^x",
       scalar("titled", "x") + "\n\n**Description:** Titled here\n\n**Schema type:** string\n"},
      {"all: ^x", scalar("all", "x") +
                      "\n\n**Description:** Here\n\n**Schema type:** object\n\n**Default:** "
                      "{\"A\":\"1\"}\n\n**Examples:**\n- x\n"},
      // through a chain of references the one nearest to the use wins
      {"chain: ^x", scalar("chain", "x") + "\n\n**Description:** Middle\n" + env_tail},
      {"deep: ^x", scalar("deep", "x") + "\n\n**Description:** Nearest\n" + env_tail},
      // inside the recursive definition, at any depth
      {"env: {KEY: {KEY: {KEY: ^x}}}",
       scalar("env.KEY.KEY.KEY", "x") + "\n\n**Description:** A nested environment\n" + env_tail},
      // a reference that does not resolve allows everything and describes nothing
      {"missing: ^x", scalar("missing", "x")},
  };
  for (const auto& row : rows)
    check(row.text, row.expected, schema);
}

TEST(Hover, LongValuesAreCutAt200Characters) {
  const auto schema = compile(R"({"properties": {"a": {"default": ")" + repeat("d", 198) +
                              R"("}, "b": {"default": ")" + repeat("d", 199) +
                              R"("}, "c": {"default": [")" + repeat("é", 300) + R"("]}}})");
  ASSERT_TRUE(schema);
  struct Row {
    std::string text;
    std::string expected;
  } rows[] = {
      // the value: 200 characters whole, 201 cut to 199 and "…"
      {"x: ^" + repeat("é", 200), scalar("x", repeat("é", 200))},
      {"x: ^" + repeat("é", 201), scalar("x", repeat("é", 199) + "…")},
      {"x: ^" + repeat("v", 1 << 20), scalar("x", repeat("v", 199) + "…")},
      // the default's JSON text, quotes included
      {"a: ^1", scalar("a", "1") + "\n\n**Default:** \"" + repeat("d", 198) + "\"\n"},
      {"b: ^1", scalar("b", "1") + "\n\n**Default:** \"" + repeat("d", 198) + "…\n"},
      {"c: ^1", scalar("c", "1") + "\n\n**Default:** [\"" + repeat("é", 197) + "…\n"},
  };
  for (const auto& row : rows)
    check(row.text, row.expected, schema);
}

TEST(Hover, ExamplesAreCutByCharactersAtTheLimit) {
  // The pretty form counts its line feeds and spaces: 100 characters still make a block.
  // {"k": "..."} pretty is "{\n  \"k\": \"" (10) + value + "\"\n}" (3).
  const std::string fits = repeat("é", 87);
  const std::string wide = repeat("é", 88);
  const auto schema = compile(R"({"properties": {"a": {"examples": [{"k": ")" + fits +
                              R"("}, {"k": ")" + wide + R"("}, ")" + repeat("x", 101) + R"("]}}})");
  check("a: ^1",
        scalar("a", "1") + "\n\n**Examples:**\n```json\n{\n  \"k\": \"" + fits +
            "\"\n}\n```\n- {\"k\":\"" + wide + "\"}\n- " + repeat("x", 99) + "…\n",
        schema);
}

TEST(Hover, BranchesAreSearchedOneLevelDeepAndPropertiesWin) {
  // A branch's own combinators are not searched; a property beside the combinators wins.
  const auto schema = compile(R"({
    "allOf": [{"anyOf": [{"properties": {"deep": {"description": "too deep"}}}]},
              {"properties": {"p": {"description": "allOf p"}}}],
    "oneOf": [{"properties": {"p": {"description": "oneOf p"}}}]
  })");
  check("deep: ^1", scalar("deep", "1"), schema);
  check("p: ^1", scalar("p", "1") + "\n\n**Description:** allOf p\n", schema);
}

// A .pre-commit-config.yaml schema cut down to the fault: a repository is "meta", "local" or a
// remote one with a "rev"; only the remote branch describes "repo", the meta branch gives it a
// default. The branches the item's mapping contradicts (a required key it lacks, a const of one of
// its keys that its value fails) are passed over; of those left, only what they agree on shows.
TEST(Hover, AlternativesTheMappingContradictsArePassedOver) {
  const auto schema = compile(R"({"properties": {"repos": {"items": {"oneOf": [
    {"required": ["repo"], "properties": {"repo": {"const": "meta", "default": "meta"}}},
    {"required": ["repo"], "properties": {"repo": {"const": "local", "default": "local"}}},
    {"required": ["repo", "rev"], "properties": {
      "repo": {"type": "string", "description": "The repository url to git clone from"},
      "rev": {"type": "string", "description": "The revision to clone at"}}}
  ]}},
  "kind": {"anyOf": [
    {"properties": {"mode": {"enum": ["a"]}, "size": {"description": "Size", "default": 1}}},
    {"properties": {"mode": {"enum": ["b"]}, "size": {"description": "Size", "default": 2}}},
    {"required": ["mode"], "properties": {"mode": {"enum": ["c"]}, "size": {"type": "integer"}}}
  ]}}})");
  const std::string remote = "\n\n**Description:** The repository url to git clone from\n"
                             "\n**Schema type:** string\n";
  struct Row {
    const char* text;
    std::string expected;
  } rows[] = {
      // The fault: the meta branch's default and no description.
      {"repos:\n- ^repo: https://github.com/psf/black\n  rev: 23.1.0\n",
       scalar("repos[0].repo", "https://github.com/psf/black") + remote},
      {"repos:\n- repo: https://github.com/psf/black\n  rev: 23.1.0\n- ^repo: meta\n",
       scalar("repos[1].repo", "meta") + "\n\n**Default:** \"meta\"\n"},
      {"repos:\n- repo: ^local\n",
       scalar("repos[0].repo", "local") + "\n\n**Default:** \"local\"\n"},
      // Every branch contradicted (no "rev", not a reserved word): none is passed over, and the
      // three agree on nothing.
      {"repos:\n- repo: ^https://example.com/x\n",
       scalar("repos[0].repo", "https://example.com/x")},
      // One branch left by an enum; two left (the third requires "mode") agree on the
      // description only; a list is in no enum of strings, so all three are contradicted and none
      // is passed over.
      {"kind:\n  mode: a\n  size: ^1\n",
       scalar("kind.size", "1") + "\n\n**Description:** Size\n\n**Default:** 1\n"},
      {"kind:\n  mode: c\n  size: ^1\n",
       scalar("kind.size", "1") + "\n\n**Schema type:** integer\n"},
      {"kind:\n  size: ^1\n", scalar("kind.size", "1") + "\n\n**Description:** Size\n"},
      {"kind:\n  mode: [a]\n  size: ^1\n", scalar("kind.size", "1")},
  };
  for (const auto& row : rows)
    check(row.text, row.expected, schema);
}

// Characters outside the Basic Multilingual Plane before the cursor: one column each in scalar
// values, two in UTF-16. Each column, turned into a byte offset through the text's index as the
// handler does, finds the value only in its own unit.
TEST(Hover, AstralCharactersCountInTheAgreedUnit) {
  const std::string e = "\xf0\x9f\x98\x80"; // U+1F600
  const std::string text = e + e + ": {" + e + ": vv}\n";
  const std::string found = scalar(e + e + "." + e, "vv");
  // On the ":" inside the flow mapping no entry holds the cursor: the mapping answers.
  const std::string outer = "**Path:** `" + e + e + "`\n\n**Type:** mapping\n";
  struct Row {
    ColumnUnit unit;
    std::uint32_t character;
    std::string expected;
  } rows[] = {
      {ColumnUnit::ScalarValues, 8, found},         // "v"
      {ColumnUnit::ScalarValues, 11, "<no hover>"}, // the end of the line
      {ColumnUnit::Utf16CodeUnits, 11, found},
      {ColumnUnit::ScalarValues, 6, outer}, // the ":" after the inner key
      {ColumnUnit::Utf16CodeUnits, 9, outer},
      {ColumnUnit::Utf16CodeUnits, 8, found}, // inside the inner key's emoji
  };
  for (const auto& row : rows) {
    auto snapshot = document_store::Snapshot::build("file:///t.yaml", std::nullopt, text, row.unit);
    const std::uint32_t offset = lsp_types::offset_of(snapshot->line_index(), {0, row.character});
    auto answer = hover::hover_at(snapshot->documents(), offset, nullptr);
    EXPECT_EQ(answer_text(answer), row.expected)
        << static_cast<int>(row.unit) << " " << row.character;
  }
}

TEST(Hover, HelpersFollowTheirContracts) {
  EXPECT_EQ(lsp_types::shorten("abc", 3), "abc");
  EXPECT_EQ(lsp_types::shorten("abcd", 3), "ab…");
  EXPECT_EQ(lsp_types::shorten("😀😀😀😀", 2), "😀…");
  EXPECT_EQ(lsp_types::shorten("", 1), "");
  EXPECT_EQ(hover::json_value_to_display_string(json::Value("a\"b")), "a\"b");
  EXPECT_EQ(hover::json_value_to_display_string(json::Value::parse(R"({"b":[1],"a":null})")),
            R"({"a":null,"b":[1]})");
  hover::Path path{{hover::PathSegment::Index{2}},
                   {hover::PathSegment::Key{"a.b"}},
                   {hover::PathSegment::Index{0}},
                   {hover::PathSegment::Key{""}}};
  EXPECT_EQ(hover::path_text(path), "[2].a.b[0].");
  using Kind = hover::SchemaSegment::Kind;
  EXPECT_EQ(
      hover::build_schema_key_path(path),
      (std::vector<hover::SchemaSegment>{
          {Kind::Items, ""}, {Kind::Property, "a.b"}, {Kind::Items, ""}, {Kind::Property, ""}}));
}

} // namespace
