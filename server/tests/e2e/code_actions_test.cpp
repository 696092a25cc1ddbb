// Code actions over the real process: fixes made from the diagnostics the server published (not
// the ones the request carries), rewrites at the cursor, the CodeAction objects on the wire, and
// answers whatever `formatEnable` says.
#include <gtest/gtest.h>

#include "lsp_test_client.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

const std::string kUri = "file:///w/actions.yaml";

json code_action(int first_line, int last_line, json context_diagnostics = json::array()) {
  return {{"textDocument", {{"uri", kUri}}},
          {"range",
           {{"start", {{"line", first_line}, {"character", 0}}},
            {"end", {{"line", last_line}, {"character", 0}}}}},
          {"context", {{"diagnostics", std::move(context_diagnostics)}}}};
}

json ask(TestClient& c, int id, const json& params) {
  c.request(id, "textDocument/codeAction", params);
  auto answer = c.response(id);
  EXPECT_TRUE(answer);
  if (answer && answer->contains("error"))
    ADD_FAILURE() << answer->dump();
  return answer ? (*answer)["result"] : json("<no answer>");
}

TEST(CodeActions, FixesComeFromThePublishedDiagnostics) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didOpen", e2e::did_open(kUri, "a: yes\nb: 1\n"));
  const auto published = c.diagnostics(kUri);
  ASSERT_TRUE(published);
  const json diagnostic = (*published)["diagnostics"].at(0);
  ASSERT_EQ(diagnostic["code"], "yaml11Boolean");

  const json edit_yes = [](const char* text) {
    return json{
        {"range",
         {{"start", {{"line", 0}, {"character", 3}}}, {"end", {{"line", 0}, {"character", 6}}}}},
        {"newText", text}};
  }("\"yes\"");
  const json want = json::array(
      {{{"title", "Quote value"},
        {"kind", "quickfix"},
        {"diagnostics", json::array({diagnostic})},
        {"edit", {{"changes", {{kUri, json::array({edit_yes})}}}}}},
       {{"title", "Convert to boolean"},
        {"kind", "quickfix"},
        {"diagnostics", json::array({diagnostic})},
        {"edit",
         {{"changes",
           {{kUri, json::array({{{"range", edit_yes["range"]}, {"newText", "true"}}})}}}}}}});
  EXPECT_EQ(ask(c, 1, code_action(0, 0)), want);

  // The request's own diagnostics play no part: a made-up flowMap on line 1 gives nothing, and
  // the published boolean is fixed even when the request lists nothing.
  json made_up = diagnostic;
  made_up["code"] = "flowMap";
  made_up["range"]["start"]["line"] = 1;
  made_up["range"]["end"]["line"] = 1;
  EXPECT_EQ(ask(c, 2, code_action(1, 1, json::array({made_up}))), nullptr);
  EXPECT_EQ(ask(c, 3, code_action(0, 1, json::array({made_up}))), want);

  c.notify("textDocument/didClose", e2e::did_close(kUri));
  EXPECT_EQ(ask(c, 4, code_action(0, 0)), nullptr);
}

TEST(CodeActions, RewritesAnswerEvenWithFormattingOff) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  json settings = TestClient::offline_options();
  settings["formatEnable"] = false;
  c.notify("workspace/didChangeConfiguration", {{"settings", settings}});
  c.notify("textDocument/didOpen", e2e::did_open(kUri, "key:\n  a: 1\n  b: 2\n"));
  c.diagnostics(kUri);
  EXPECT_EQ(ask(c, 1, code_action(0, 0)), json::parse(R"([{
      "title": "Convert block to flow style",
      "kind": "refactor.rewrite",
      "edit": {"changes": {"file:///w/actions.yaml": [{
        "range": {"start": {"line": 0, "character": 4}, "end": {"line": 2, "character": 6}},
        "newText": " { a: 1, b: 2 }"}]}}}])"));
  // Nothing to offer on a value line.
  EXPECT_EQ(ask(c, 2, code_action(1, 1)), nullptr);
}

} // namespace
