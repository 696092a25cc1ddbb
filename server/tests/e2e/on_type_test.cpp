// On-type formatting over the real process: the one edit after Enter, and the answers without
// one (setting off, document not open, text that does not load).
#include <gtest/gtest.h>

#include "lsp_test_client.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

const std::string kUri = "file:///w/on_type.yaml";

json on_type(int line, int character, const char* ch = "\n", int tab_size = 2) {
  return {{"textDocument", {{"uri", kUri}}},
          {"position", {{"line", line}, {"character", character}}},
          {"ch", ch},
          {"options", {{"tabSize", tab_size}, {"insertSpaces", true}}}};
}

json ask(TestClient& c, int id, const json& params) {
  c.request(id, "textDocument/onTypeFormatting", params);
  auto answer = c.response(id);
  EXPECT_TRUE(answer);
  return answer ? (*answer)["result"] : json("<no answer>");
}

TEST(OnTypeFormatting, AnswersTheIndentationOfTheNewLine) {
  TestClient c(KAVEX_YAML_BINARY);
  auto init = c.handshake();
  EXPECT_EQ(init["result"]["capabilities"]["documentOnTypeFormattingProvider"],
            json({{"firstTriggerCharacter", "\n"}}));
  c.notify("textDocument/didOpen", e2e::did_open(kUri, "parent:\n \n  a: 1\n"));
  c.diagnostics(kUri);
  EXPECT_EQ(ask(c, 1, on_type(1, 1, "\n", 4)),
            json::parse(R"([{"range": {"start": {"line": 1, "character": 0},
                                       "end": {"line": 1, "character": 1}},
                             "newText": "    "}])"));
  EXPECT_EQ(ask(c, 2, on_type(1, 1, "x")), nullptr);
  EXPECT_EQ(ask(c, 3, on_type(0, 0)), nullptr);

  // Only the blanks before the cursor are replaced: the user's text there is never deleted, and
  // text after the cursor is outside the edit.
  c.notify("textDocument/didChange", e2e::did_change(kUri, {"a: 1\nb: hello world\n"}));
  c.diagnostics(kUri);
  EXPECT_EQ(ask(c, 7, on_type(1, 5)), nullptr);
  c.notify("textDocument/didChange", e2e::did_change(kUri, {"a:\n  b: 2\n"}));
  c.diagnostics(kUri);
  EXPECT_EQ(ask(c, 8, on_type(1, 2)),
            json::parse(R"([{"range": {"start": {"line": 1, "character": 0},
                                       "end": {"line": 1, "character": 2}},
                             "newText": "  "}])"));

  // A text that does not load keeps what the editor typed.
  c.notify("textDocument/didChange", e2e::did_change(kUri, {"a: [1,\n  \n"}));
  c.diagnostics(kUri);
  EXPECT_EQ(ask(c, 4, on_type(1, 2)), nullptr);

  json settings = TestClient::offline_options();
  settings["formatEnable"] = false;
  c.notify("workspace/didChangeConfiguration", {{"settings", settings}});
  c.notify("textDocument/didChange", e2e::did_change(kUri, {"parent:\n\n  a: 1\n"}));
  c.diagnostics(kUri);
  EXPECT_EQ(ask(c, 5, on_type(1, 0)), nullptr);

  c.notify("textDocument/didClose", e2e::did_close(kUri));
  EXPECT_EQ(ask(c, 6, on_type(1, 0)), nullptr);
}

} // namespace
