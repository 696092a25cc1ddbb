// The outline's answer is written as JSON text directly: it must read back as the same symbols,
// whatever the keys hold (quotes, backslashes, control characters, non-ASCII text).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analysis/symbols/symbols.hpp"
#include "server/navigation_handlers.hpp"
#include "yaml_parser/loader.hpp"

namespace {

using nlohmann::json;

json range(int l1, int c1, int l2, int c2) {
  return {{"start", {{"line", l1}, {"character", c1}}}, {"end", {{"line", l2}, {"character", c2}}}};
}

TEST(SymbolsJsonText, ReadsBackAsTheSymbolsWithEveryNameEscaped) {
  // Columns count characters, so "été" takes three. Keys with a quote and a backslash, a tab, an
  // escaped line break, and text beyond ASCII; the last key holds a child with a detail.
  const std::string text = "\"q\\\"b\\\\s\": 1\n"
                           "\"c\\td\": 2\n"
                           "\"l\\nm\": 3\n"
                           "\"été\": {k: v}\n";
  auto documents = yaml_parser::loader::load(text);
  ASSERT_TRUE(documents) << documents.error().display();
  const auto outline = analysis::symbols::document_symbols(*documents);
  const std::string written =
      server::symbols_json_text(outline, documents->front().line_index()).text();
  const json answer = json::parse(written, nullptr, false);
  ASSERT_TRUE(answer.is_array()) << written;
  ASSERT_EQ(answer.size(), 4u);
  EXPECT_EQ(answer[0]["name"], "q\"b\\s");
  EXPECT_EQ(answer[0]["detail"], "1");
  EXPECT_EQ(answer[1]["name"], "c\td");
  EXPECT_EQ(answer[2]["name"], "l\nm");
  EXPECT_EQ(answer[3]["name"], "été");
  ASSERT_EQ(answer[3]["children"].size(), 1u);
  EXPECT_EQ(answer[3]["children"][0], (json{{"detail", "v"},
                                            {"kind", 15}, // a string
                                            {"name", "k"},
                                            {"range", range(3, 8, 3, 12)},
                                            {"selectionRange", range(3, 8, 3, 9)}}));
  // Written exactly as the JSON layer would write the same value.
  EXPECT_EQ(written, answer.dump());
}

TEST(SymbolsJsonText, AnEmptyOutlineIsAnEmptyArray) {
  const yaml_parser::LineIndex empty{std::string_view()};
  EXPECT_EQ(server::symbols_json_text(analysis::symbols::Outline(), empty).text(), "[]");
}

} // namespace
