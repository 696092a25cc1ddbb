// Folds and the outline as an editor receives them over the real process: an entry folds from
// its key's line and an item from its dash's line, a lone root is not folded, and the outline is
// cut to maxItemsComputed symbols in all, not per level.
#include <gtest/gtest.h>

#include <string>

#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

const std::string kUri = "file:///w/folds.yaml";

json text_document() { return {{"textDocument", {{"uri", kUri}}}}; }

json answer(TestClient& c, int id, const std::string& method) {
  return e2e::result_of(c, id, method, text_document());
}

TEST(FoldingOutline, FoldsStartOnTheKeyAndTheDash) {
  struct Case {
    const char* text;
    const char* folds; // the exact answer
  };
  const Case cases[] = {
      // Folding "reviewers" leaves its line in sight; no fold covers the whole root.
      {"reviewers:\n  - a\n  - b\n", R"([{"startLine":0,"endLine":2}])"},
      {"name: x\nreviewers:\n  - a\n  - b\nlabels:\n  team: web\n  tier: front\n",
       R"([{"startLine":1,"endLine":3},{"startLine":4,"endLine":6}])"},
      // Items from their dash, their entries from their keys; comment runs stay.
      {"# about\n# the list\n-\n  name: a\n  ports:\n    - 80\n    - 443\n- name: b\n",
       R"([{"startLine":2,"endLine":6},{"startLine":4,"endLine":6},
           {"startLine":0,"endLine":1,"kind":"comment"}])"},
      // Several documents: each root is a region.
      {"a:\n  b: 1\n---\nc: 1\nd: 2\n",
       R"([{"startLine":0,"endLine":1,"kind":"region"},{"startLine":0,"endLine":1},
           {"startLine":3,"endLine":4,"kind":"region"}])"},
      {"a: 1\nb: 2\n", "null"},
  };
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  int id = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    if (id == 0)
      c.notify("textDocument/didOpen", e2e::did_open(kUri, test.text));
    else
      c.notify("textDocument/didChange", e2e::did_change(kUri, {test.text}));
    ASSERT_TRUE(c.diagnostics(kUri));
    EXPECT_EQ(answer(c, ++id, "textDocument/foldingRange"), json::parse(test.folds));
  }
}

// Symbol names of an outline with their children in parentheses: "a(x, y), b".
std::string shape(const json& symbols) {
  std::string out;
  for (const json& symbol : symbols) {
    if (!out.empty())
      out += ", ";
    out += symbol["name"].get<std::string>();
    if (symbol.contains("children"))
      out += "(" + shape(symbol["children"]) + ")";
  }
  return out;
}

TEST(FoldingOutline, TheOutlineIsCutToMaxItemsComputedSymbolsInAll) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake({{"maxItemsComputed", 4}});
  c.notify("textDocument/didOpen",
           e2e::did_open(kUri, "a:\n  x: 1\n  y: 2\nb:\n  - 1\n  - 2\n  - 3\nc: 3\n"));
  ASSERT_TRUE(c.diagnostics(kUri));
  const json outline = answer(c, 1, "textDocument/documentSymbol");
  EXPECT_EQ(shape(outline), "a(x), b, c");
  ASSERT_TRUE(outline.is_array());
  ASSERT_EQ(outline.size(), 3u);
  // The details still tell the whole counts.
  EXPECT_EQ(outline[0]["detail"], "2 keys");
  EXPECT_EQ(outline[1]["detail"], "3 items");
  EXPECT_EQ(outline[0]["children"][0], json::parse(R"({"detail":"1","kind":16,"name":"x",
                "range":{"start":{"line":1,"character":2},"end":{"line":1,"character":6}},
                "selectionRange":{"start":{"line":1,"character":2},
                                  "end":{"line":1,"character":3}}})"));
}

TEST(FoldingOutline, ALongSequenceAnswersOnlyTheSymbolsTheCutAllows) {
  std::string text = "items:\n";
  for (int i = 0; i < 20000; ++i)
    text += "  - " + std::to_string(i) + "\n";
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake({{"maxItemsComputed", 100}});
  c.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  ASSERT_TRUE(c.diagnostics(kUri));
  const json outline = answer(c, 1, "textDocument/documentSymbol");
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0]["detail"], "20000 items");
  ASSERT_EQ(outline[0]["children"].size(), 99u);
  EXPECT_EQ(outline[0]["children"].back()["name"], "[98]");
}

} // namespace
