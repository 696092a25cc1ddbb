// Aliases in the validation walk: an alias is validated as the node its anchor names, so YAML
// that reuses anchored blocks gets the same checks as if the block were written out, and
// nested aliases cannot multiply the walk's work without bound.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation_fixture.hpp"

namespace {

using kavex_test::Case;
using kavex_test::run_cases;
using kavex_test::validate_text;
using yaml_parser::Node;

constexpr const char* kServiceSchema = R"({
  "type": "object",
  "properties": {
    "base": {"$ref": "#/$defs/service"},
    "web": {"$ref": "#/$defs/service"}
  },
  "$defs": {"service": {"type": "object", "properties": {"port": {"type": "integer"}}}}
})";

TEST(WalkAliasTest, AliasIsValidatedAsItsAnchoredNode) {
  run_cases({
      {"valid anchored block reused", "base: &b {port: 80}\nweb: *b", kServiceSchema, {}},
      // The problem inside the anchored node is found again through the alias and reported
      // where the alias stands, with the alias's path.
      {"invalid anchored block reused",
       "base: &b {port: x}\nweb: *b",
       kServiceSchema,
       {{"schemaType", 1, 0, 16, 0, 17,
         "Value at base.port does not match type: expected integer, got string"},
        {"schemaType", 1, 1, 5, 1, 7,
         "Value at web.port does not match type: expected integer, got string"}}},
      {"scalar alias against enum and type",
       "a: &v 5\nb: *v",
       R"({"properties":{"b":{"type":"string","enum":["5"]}}})",
       {{"schemaType", 1, 1, 3, 1, 5,
         "Value at b does not match type: expected string, got integer"}}},
      {"alias of a scalar satisfies const",
       "a: &v 5\nb: *v",
       R"({"properties":{"b":{"const":5}}})",
       {}},
      {"nearest earlier anchor wins",
       "a: &x 1\nb: &x s\nc: *x",
       R"({"properties":{"c":{"type":"integer"}}})",
       {{"schemaType", 1, 2, 3, 2, 5,
         "Value at c does not match type: expected integer, got string"}}},
      {"anchor redefined after the alias is not used",
       "a: &x 1\nc: *x\nb: &x s",
       R"({"properties":{"c":{"type":"integer"}}})",
       {}},
      {"anchors of another document are not seen",
       "a: &x s\n---\na: &x 1\nc: *x",
       R"({"properties":{"c":{"type":"integer"}}})",
       {}},
      {"alias inside a combinator branch",
       "a: &v 5\nb: *v",
       R"({"properties":{"b":{"anyOf":[{"type":"string"},{"type":"boolean"}]}}})",
       {{"schemaType", 1, 1, 3, 1, 5,
         "Value at b does not match any of the 2 allowed schemas (anyOf)"}}},
      {"nested aliases report on the outermost alias",
       "a: &v 5\nb: &w [*v]\nc: *w",
       R"({"properties":{"c":{"items":{"type":"string"}}}})",
       {{"schemaType", 1, 2, 3, 2, 5,
         "Value at c[0] does not match type: expected string, got integer"}}},
  });
}

// An alias inside the node its anchor names (a recursive structure) is followed down to the
// walk's depth limit and no further.
TEST(WalkAliasTest, RecursiveAliasStopsAtTheDepthLimit) {
  auto loaded = yaml_parser::loader::load("&r [x, *r]");
  if (!loaded)
    GTEST_SKIP() << "the loader refuses an alias inside its own anchored node";
  // Every level is an array whose first item must be an integer: each followed alias finds the
  // same x again one level deeper.
  schema::SchemaPtr next;
  for (int i = 0; i < 80; ++i) {
    auto record = std::make_shared<schema::JsonSchema>();
    auto first = std::make_shared<schema::JsonSchema>();
    first->schema_type = schema::SchemaType{schema::SchemaType::Single{"integer"}};
    record->prefix_items = schema::SchemaList{first};
    if (next)
      record->items = next;
    next = std::move(record);
  }
  std::vector<lsp_types::Diagnostic> diagnostics;
  schema_validation::ValidationContext context{diagnostics, loaded->front().line_index(), true,
                                               true};
  schema_validation::validate_node(loaded->front().root, *next, {}, context, 0);
  // x at depths 1, 2, ... 64: one diagnostic each; then the one note that the walk stopped.
  ASSERT_EQ(diagnostics.size(), 65u);
  for (std::size_t i = 0; i < 64; ++i)
    EXPECT_EQ(diagnostics[i].code_text(), "schemaType") << i;
  EXPECT_EQ(diagnostics[64].code_text(), "schemaDepthLimit");
}

// An alias whose name no earlier anchor carries (the loader refuses such text, so the tree is
// built by hand) is left unchecked.
TEST(WalkAliasTest, AliasWithoutAnchorIsLeftUnchecked) {
  const std::string text = "*nowhere";
  const yaml_parser::LineIndex index(text);
  const Node root(Node::Alias(yaml_parser::Text("nowhere"), yaml_parser::Span{0, 8}));
  schema::JsonSchema typed;
  typed.schema_type = schema::SchemaType{schema::SchemaType::Single{"object"}};
  std::vector<lsp_types::Diagnostic> diagnostics;
  schema_validation::ValidationContext context{diagnostics, index, true, true};
  schema_validation::validate_node(root, typed, {}, context, 0);
  EXPECT_TRUE(diagnostics.empty());
  // Also at a depth below the root, where no anchor index was set up by the caller.
  schema_validation::validate_node(root, typed, {}, context, 3);
  EXPECT_TRUE(diagnostics.empty());
}

// Nine levels of nine aliases each name 9^9 leaf nodes; the walk must not visit them all.
TEST(WalkAliasTest, NestedAliasesStayBounded) {
  std::string text = "l0: &a0 [x, x, x, x, x, x, x, x, x]\n";
  for (int level = 1; level <= 9; ++level) {
    const std::string prev = "*a" + std::to_string(level - 1);
    text += "l" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
    for (int i = 0; i < 9; ++i)
      text += (i != 0 ? ", " : "") + prev;
    text += "]\n";
  }
  const char* schema =
      R"({"additionalProperties":{"$ref":"#/$defs/t"},)"
      R"("$defs":{"t":{"type":["array","string"],"minLength":1,"maxLength":1,"items":{"$ref":"#/$defs/t"}}}})";
  const auto start = std::chrono::steady_clock::now();
  const auto diagnostics = validate_text(text, schema);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::seconds(20));
  EXPECT_TRUE(diagnostics.empty());
}

} // namespace
