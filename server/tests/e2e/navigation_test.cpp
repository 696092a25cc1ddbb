// Anchor navigation, rename and the outline over the real process: the JSON form each method
// answers (one Location, a bare Range, a WorkspaceEdit with `changes`, hierarchical symbols),
// null where there is nothing to answer, and the answers for closed and unloadable documents.
#include <gtest/gtest.h>

#include <string>

#include "lsp_test_client.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

// Drives the server binary through a test client and compares its raw JSON answers for anchor
// navigation, rename and the outline. Small builders make the params, and `ask` sends a request
// and hands back its result, so an expectation of `json()` means a null result. Each test starts
// its own process, does the handshake first, and opens any document before asking about it,
// waiting for its diagnostics so that the text has been processed. The last test bypasses `ask`,
// because it expects errors instead of results.
const std::string kUri = "file:///w/anchors.yaml";

const std::string kText = "a: &base 1\n"  // 0
                          "b: *base\n"    // 1
                          "c:\n"          // 2
                          "  d: *base\n"; // 3

json range(int l0, int c0, int l1, int c1) {
  return {{"start", {{"line", l0}, {"character", c0}}}, {"end", {{"line", l1}, {"character", c1}}}};
}

json at(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

// Ids must differ within one client, since the answer is looked up by id. The checks are EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
json ask(TestClient& c, int id, const std::string& method, json params) {
  c.request(id, method, std::move(params));
  auto answer = c.response(id);
  EXPECT_TRUE(answer) << method;
  if (!answer)
    return json();
  // Without this check an error answer would pass for null: `[]` on a missing key inserts a null,
  // which equals the `json()` many tests expect.
  EXPECT_TRUE(answer->contains("result")) << method << ": " << answer->dump();
  return (*answer)["result"];
}

json references(const std::string& uri, int line, int character, bool declaration) {
  json p = at(uri, line, character);
  p["context"] = {{"includeDeclaration", declaration}};
  return p;
}

json rename(const std::string& uri, int line, int character, const std::string& name) {
  json p = at(uri, line, character);
  p["newName"] = name;
  return p;
}

json symbols(const std::string& uri) { return {{"textDocument", {{"uri", uri}}}}; }

TEST(Navigation, EachHandlerAnswersItsForm) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didOpen", e2e::did_open(kUri, kText));
  ASSERT_TRUE(c.diagnostics(kUri));

  // One Location, not an array.
  EXPECT_EQ(ask(c, 1, "textDocument/definition", at(kUri, 1, 4)),
            (json{{"uri", kUri}, {"range", range(0, 3, 0, 8)}}));
  // Asked on the anchor itself, the definition is null, not the anchor's own range.
  EXPECT_EQ(ask(c, 2, "textDocument/definition", at(kUri, 0, 4)), json());

  EXPECT_EQ(ask(c, 3, "textDocument/references", references(kUri, 0, 4, true)),
            (json{{{"uri", kUri}, {"range", range(0, 3, 0, 8)}},
                  {{"uri", kUri}, {"range", range(1, 3, 1, 8)}},
                  {{"uri", kUri}, {"range", range(3, 5, 3, 10)}}}));
  // Asked from an alias, with the declaration left out: the two aliases remain, including the one
  // under the cursor.
  EXPECT_EQ(ask(c, 4, "textDocument/references", references(kUri, 3, 6, false)).size(), 2u);
  EXPECT_EQ(ask(c, 5, "textDocument/references", references(kUri, 2, 0, true)), json());

  // A bare Range.
  EXPECT_EQ(ask(c, 6, "textDocument/prepareRename", at(kUri, 3, 9)), range(3, 6, 3, 10));
  // The name ends at column 10, exclusive, so the position just past it already answers null.
  EXPECT_EQ(ask(c, 7, "textDocument/prepareRename", at(kUri, 3, 10)), json());

  json edits = json::array();
  // The replaced ranges include the sigil, so each new text must carry its own: "&" at the anchor,
  // "*" at the aliases.
  edits.push_back({{"range", range(0, 3, 0, 8)}, {"newText", "&root"}});
  edits.push_back({{"range", range(1, 3, 1, 8)}, {"newText", "*root"}});
  edits.push_back({{"range", range(3, 5, 3, 10)}, {"newText", "*root"}});
  EXPECT_EQ(ask(c, 8, "textDocument/rename", rename(kUri, 1, 4, "root")),
            (json{{"changes", {{kUri, edits}}}}));
  // A sigil typed with the name is dropped, so the anchor still becomes "&root" although "*root"
  // was asked for.
  EXPECT_EQ(ask(c, 9, "textDocument/rename", rename(kUri, 1, 4, "*root")),
            (json{{"changes", {{kUri, edits}}}}));

  auto outline = ask(c, 10, "textDocument/documentSymbol", symbols(kUri));
  ASSERT_TRUE(outline.is_array());
  ASSERT_EQ(outline.size(), 3u);
  // Comparing the whole object also proves that a scalar has no `children` key. The detail leaves
  // out the anchor, while the range runs over the full line.
  EXPECT_EQ(outline[0], (json{{"name", "a"},
                              {"detail", "1"},
                              {"kind", 16},
                              {"range", range(0, 0, 0, 10)},
                              {"selectionRange", range(0, 0, 0, 1)}}));
  EXPECT_FALSE(outline[1].contains("detail")); // an alias has none
  ASSERT_EQ(outline[2]["children"].size(), 1u);
  EXPECT_EQ(outline[2]["children"][0]["name"], "d");
  EXPECT_FALSE(outline[2]["children"][0].contains("children"));
}

TEST(Navigation, DocumentSymbolsAreCutToMaxItemsComputedOverTheWholeOutline) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake({{"maxItemsComputed", 1}});
  c.notify("textDocument/didOpen", e2e::did_open(kUri, "x:\n  y: 1\n  z: 2\nw: 3\nv: 4\n"));
  ASSERT_TRUE(c.diagnostics(kUri));
  auto outline = ask(c, 1, "textDocument/documentSymbol", symbols(kUri));
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0]["name"], "x");
  EXPECT_TRUE(!outline[0].contains("children") || outline[0]["children"].empty());

  // Four symbols: the top level first, then the first of x's children.
  c.notify("workspace/didChangeConfiguration", {{"settings", {{"maxItemsComputed", 4}}}});
  // The new limit applies without reopening the document. Of five symbols, x, w and v take three
  // places and y the fourth, so z is cut.
  outline = ask(c, 2, "textDocument/documentSymbol", symbols(kUri));
  ASSERT_EQ(outline.size(), 3u);
  ASSERT_EQ(outline[0]["children"].size(), 1u);
  EXPECT_EQ(outline[0]["children"][0]["name"], "y");

  // A limit of zero answers null, not an empty array.
  c.notify("workspace/didChangeConfiguration", {{"settings", {{"maxItemsComputed", 0}}}});
  EXPECT_EQ(ask(c, 3, "textDocument/documentSymbol", symbols(kUri)), json());
}

TEST(Navigation, ClosedUnopenedAndUnloadableDocumentsAnswerNull) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  const std::string broken = "file:///w/broken.yaml";
  const std::string closed = "file:///w/closed.yaml";
  const std::string comments = "file:///w/comments.yaml";
  c.notify("textDocument/didOpen", e2e::did_open(broken, "a: &x 1\nb: *x\nc: [\n"));
  ASSERT_TRUE(c.diagnostics(broken));
  c.notify("textDocument/didOpen", e2e::did_open(closed, kText));
  ASSERT_TRUE(c.diagnostics(closed));
  c.notify("textDocument/didClose", e2e::did_close(closed));
  // Closing publishes once more; taking that publication ensures the close was handled before the
  // requests.
  ASSERT_TRUE(c.diagnostics(closed));
  c.notify("textDocument/didOpen", e2e::did_open(comments, "# nothing but a comment\n"));
  ASSERT_TRUE(c.diagnostics(comments));

  int id = 1;
  // The last element needs the explicit `std::string`: a bare literal beside strings would leave
  // the list's type undeducible.
  for (const std::string& uri :
       {broken, closed, comments, std::string("file:///w/never-opened.yaml")}) {
    EXPECT_EQ(ask(c, id++, "textDocument/definition", at(uri, 1, 4)), json()) << uri;
    EXPECT_EQ(ask(c, id++, "textDocument/references", references(uri, 1, 4, true)), json()) << uri;
    EXPECT_EQ(ask(c, id++, "textDocument/prepareRename", at(uri, 1, 4)), json()) << uri;
    EXPECT_EQ(ask(c, id++, "textDocument/rename", rename(uri, 1, 4, "y")), json()) << uri;
    EXPECT_EQ(ask(c, id++, "textDocument/documentSymbol", symbols(uri)), json()) << uri;
  }
}

// No document is opened here, and a well-formed request would then answer null, so the error shows
// that the params are checked first.
TEST(Navigation, ParamsThatDoNotFitAreRefused) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  json no_context = at(kUri, 0, 0);
  c.request(1, "textDocument/references", no_context);
  auto answer = c.response(1);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["error"]["code"], -32602);
  c.request(2, "textDocument/rename", at(kUri, 0, 0)); // no newName
  answer = c.response(2);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["error"]["code"], -32602);
}

} // namespace
