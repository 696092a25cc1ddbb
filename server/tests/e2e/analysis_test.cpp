// Folding ranges, selection ranges and semantic tokens over the real process: the exact JSON of
// each answer, the cut to maxItemsComputed, the answers for a text that did not load, and null
// for a document that is not open.
#include <gtest/gtest.h>

#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

const std::string kUri = "file:///w/analysis.yaml";

json text_document() { return {{"textDocument", {{"uri", kUri}}}}; }

TEST(Analysis, EachQueryOverStdio) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake({{"maxItemsComputed", 2}});
  c.notify("textDocument/didOpen",
           e2e::did_open(kUri, "# a\n# b\nk:\n  v: 1\n  w: [x,\n    y]\nz: 2  # c\n"));
  ASSERT_TRUE(c.diagnostics(kUri));

  // Two entry folds ("k" from its key's line, "w" over its flow sequence) and one comment
  // fold; the cut keeps the first two, in that order.
  EXPECT_EQ(e2e::result_of(c, 1, "textDocument/foldingRange", text_document()),
            json::parse(R"([{"startLine":2,"endLine":5},{"startLine":4,"endLine":5}])"));

  json positions = text_document();
  positions["positions"] = json::parse(R"([{"line":3,"character":5},{"line":1,"character":1}])");
  EXPECT_EQ(e2e::result_of(c, 2, "textDocument/selectionRange", positions), json::parse(R"([
    {"range": {"start": {"line":3,"character":5}, "end": {"line":3,"character":6}},
     "parent": {"range": {"start": {"line":3,"character":2}, "end": {"line":3,"character":6}},
      "parent": {"range": {"start": {"line":3,"character":2}, "end": {"line":5,"character":5}},
       "parent": {"range": {"start": {"line":2,"character":0}, "end": {"line":5,"character":5}},
        "parent": {"range": {"start": {"line":2,"character":0},
                             "end": {"line":6,"character":4}}}}}}},
    {"range": {"start": {"line":1,"character":1}, "end": {"line":1,"character":1}}}
  ])"));

  const json tokens = e2e::result_of(c, 3, "textDocument/semanticTokens/full", text_document());
  EXPECT_FALSE(tokens.contains("resultId"));
  EXPECT_EQ(tokens["data"], json::parse(R"([0,0,3,6,0, 1,0,3,6,0, 1,0,1,0,0, 1,2,1,0,0,
      0,3,1,2,0, 1,2,1,0,0, 0,4,1,1,0, 1,4,1,1,0, 1,0,1,0,0, 0,3,1,2,0, 0,3,3,6,0])"));

  // A text that does not load: no folds, no selection, but its comment tokens.
  c.notify("textDocument/didChange", e2e::did_change(kUri, {"# one\na: 1\n b: 2\n"}));
  ASSERT_TRUE(c.diagnostics(kUri));
  EXPECT_EQ(e2e::result_of(c, 4, "textDocument/foldingRange", text_document()), nullptr);
  positions["positions"] = json::parse(R"([{"line":0,"character":0}])");
  EXPECT_EQ(e2e::result_of(c, 5, "textDocument/selectionRange", positions), nullptr);
  EXPECT_EQ(e2e::result_of(c, 6, "textDocument/semanticTokens/full", text_document()),
            json::parse(R"({"data":[0,0,5,6,0]})"));

  // No positions: null.
  c.notify("textDocument/didChange", e2e::did_change(kUri, {"a: 1\n"}));
  ASSERT_TRUE(c.diagnostics(kUri));
  positions["positions"] = json::array();
  EXPECT_EQ(e2e::result_of(c, 7, "textDocument/selectionRange", positions), nullptr);

  // A closed document: null for each.
  c.notify("textDocument/didClose", e2e::did_close(kUri));
  ASSERT_TRUE(c.diagnostics(kUri));
  EXPECT_EQ(e2e::result_of(c, 8, "textDocument/foldingRange", text_document()), nullptr);
  positions["positions"] = json::parse(R"([{"line":0,"character":0}])");
  EXPECT_EQ(e2e::result_of(c, 9, "textDocument/selectionRange", positions), nullptr);
  EXPECT_EQ(e2e::result_of(c, 10, "textDocument/semanticTokens/full", text_document()), nullptr);

  // Params of the wrong shape are the framework's -32602.
  c.request(11, "textDocument/selectionRange", text_document());
  auto invalid = c.response(11);
  ASSERT_TRUE(invalid);
  EXPECT_EQ((*invalid)["error"]["code"], -32602);
}

// One request may ask for at most 10,000 positions: at the limit every one is answered, past it
// the request is refused as invalid params and nothing is worked out.
TEST(Analysis, SelectionPositionsPastTheLimitAreRefused) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didOpen", e2e::did_open(kUri, "a: 1\nb: [x, y]\n"));
  ASSERT_TRUE(c.diagnostics(kUri));
  struct Row {
    std::size_t positions;
    bool answered;
  };
  int id = 0;
  for (const Row row : {Row{10000, true}, Row{10001, false}, Row{200000, false}}) {
    json params = text_document();
    params["positions"] = json::array();
    for (std::size_t i = 0; i < row.positions; ++i)
      params["positions"].push_back({{"line", i % 3}, {"character", i % 9}});
    c.request(++id, "textDocument/selectionRange", params);
    auto answer = c.response(id);
    ASSERT_TRUE(answer) << row.positions;
    if (row.answered) {
      ASSERT_TRUE((*answer)["result"].is_array()) << row.positions;
      EXPECT_EQ((*answer)["result"].size(), row.positions);
      EXPECT_EQ((*answer)["result"][1]["range"], (*answer)["result"][10]["range"]);
    } else {
      EXPECT_EQ((*answer)["error"]["code"], -32602) << row.positions;
      EXPECT_NE((*answer)["error"]["message"].get<std::string>().find("10000"), std::string::npos);
    }
  }
}

TEST(Analysis, ColumnsInTheUnitTheClientAgreedOn) {
  // "k😀: v": the value stands at UTF-16 column 5 (no "utf-32" offered).
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didOpen", e2e::did_open(kUri, "k\xf0\x9f\x98\x80: v\n"));
  ASSERT_TRUE(c.diagnostics(kUri));
  EXPECT_EQ(e2e::result_of(c, 1, "textDocument/semanticTokens/full", text_document())["data"],
            json::parse("[0,0,3,0,0, 0,5,1,1,0]"));
}

TEST(Analysis, AZeroLimitAnswersNoFolds) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake({{"maxItemsComputed", 0}});
  c.notify("textDocument/didOpen", e2e::did_open(kUri, "a:\n  b: 1\n"));
  ASSERT_TRUE(c.diagnostics(kUri));
  EXPECT_EQ(e2e::result_of(c, 1, "textDocument/foldingRange", text_document()), nullptr);
}

} // namespace
