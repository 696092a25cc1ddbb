/*
 * Pins the single lens made for a schema URL, with the schema present or null.
 */
#include <gtest/gtest.h>

#include "decorators/code_lens.hpp"

namespace {

using decorators::code_lens::code_lenses;

TEST(CodeLens, TitledWithTheSchemaTitleElseItsUrl) {
  const std::string url = "https://schemas.test/deploy.json";
  schema::JsonSchema titled;
  titled.title = "Deployment";
  // A title that is set but empty is kept as "", so only an unset title or a null schema falls
  // back to the URL.
  schema::JsonSchema empty_title;
  empty_title.title = "";
  const schema::JsonSchema untitled;
  struct Case {
    const schema::JsonSchema* schema;
    const char* title;
  };
  const Case cases[] = {{&titled, "Deployment"},
                        {&empty_title, ""},
                        {&untitled, url.c_str()},
                        {nullptr, url.c_str()}};
  for (const auto& c : cases) {
    const auto lenses = code_lenses(url, c.schema);
    // Fatal on a mismatch, so lenses[0] below is not read from an empty result.
    ASSERT_EQ(lenses.size(), 1u);
    EXPECT_EQ(lenses[0].command.title, c.title);
    EXPECT_EQ(lenses[0].command.command, "vscode.open");
    EXPECT_EQ(lenses[0].command.arguments, std::vector<std::string>{url});
    EXPECT_EQ(lenses[0].span, yaml_parser::Span{});
  }
}

} // namespace
