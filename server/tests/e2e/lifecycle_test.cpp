// The executable's lifecycle as an editor sees it: start, capabilities, watcher registration,
// the framework's error answers, shutdown and exit.
#include <gtest/gtest.h>

#include "lsp_test_client.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

TEST(Lifecycle, EmptyInputWritesNothingAndExitsZero) {
  TestClient c(KAVEX_YAML_BINARY);
  // Input ends before any "initialize", so end of input by itself must end the process with status
  // 0. Unlike the shutdown test below, no "exit" is sent.
  c.close_input();
  EXPECT_EQ(c.wait_exit(), 0);
  // The process has ended, so everything it wrote is in the pipe and the read meets the end of
  // its output at once: no waiting for messages that might still come.
  const auto written = c.next();
  EXPECT_FALSE(written.has_value()) << (written ? written->dump() : "");
}

TEST(Lifecycle, InitializeAnswersExactlyTheCapabilities) {
  TestClient c(KAVEX_YAML_BINARY);
  // The handshake hands back the server's answer to "initialize", the request with id 0, so the
  // tests below number their own requests from 1.
  auto answer = c.handshake();
  // Only what the server routes is announced; no position encoding for a client that offers
  // none (so positions count UTF-16 code units, the protocol's default).
  const json want = json::parse(R"({"capabilities": {
      "textDocumentSync": 1,
      "codeLensProvider": {"resolveProvider": false},
      "colorProvider": true,
      "documentLinkProvider": {"resolveProvider": false},
      "documentFormattingProvider": true,
      "documentRangeFormattingProvider": true,
      "documentOnTypeFormattingProvider": {"firstTriggerCharacter": "\n"},
      "hoverProvider": true,
      "completionProvider": {"resolveProvider": false},
      "definitionProvider": true,
      "referencesProvider": true,
      "renameProvider": {"prepareProvider": true},
      "documentSymbolProvider": true,
      "foldingRangeProvider": true,
      "selectionRangeProvider": true,
      "semanticTokensProvider": {"full": true, "legend": {
        "tokenTypes": ["property", "string", "number", "keyword", "variable", "type", "comment",
                       "operator"],
        "tokenModifiers": ["declaration"]}},
      "codeActionProvider": true}})");
  // The whole object is compared, so a capability that is added, dropped or reshaped fails here
  // until the expected JSON is changed with it.
  EXPECT_EQ(answer["result"], want);
  EXPECT_EQ(answer["id"], 0);
}

TEST(Lifecycle, InitializedRegistersThreeWatchersAndARefusalChangesNothing) {
  TestClient c(KAVEX_YAML_BINARY);
  // Set before the handshake because "initialize" carries the client's capabilities, and the
  // server may register watchers only with a client that offers dynamic registration.
  c.client_capabilities = {
      {"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}};
  c.handshake();
  auto reg = c.wait_for(
      [](const json& m) { return m.value("method", "") == "client/registerCapability"; });
  ASSERT_TRUE(reg);
  // Kind 7 is the sum of the protocol's create (1), change (2) and delete (4), so each pattern
  // reports all three events.
  EXPECT_EQ((*reg)["params"], json::parse(R"({"registrations": [{
      "id": "yaml-file-watcher",
      "method": "workspace/didChangeWatchedFiles",
      "registerOptions": {"watchers": [
        {"globPattern": "**/*.yaml", "kind": 7},
        {"globPattern": "**/*.yml", "kind": 7},
        {"globPattern": "**/.editorconfig", "kind": 7}]}}]})"));
  // The refusal repeats the id the server chose for its own request, since that id is what pairs
  // an answer with it.
  c.send(
      {{"jsonrpc", "2.0"}, {"id", (*reg)["id"]}, {"error", {{"code", -32601}, {"message", "no"}}}});
  // Still serving.
  c.notify("textDocument/didOpen", e2e::did_open("file:///w/a.yaml", "a: 1\n"));
  auto published = c.diagnostics("file:///w/a.yaml");
  ASSERT_TRUE(published);
  EXPECT_EQ((*published)["diagnostics"], json::array());
}

TEST(Lifecycle, ErrorAnswersOfTheFramework) {
  TestClient c(KAVEX_YAML_BINARY);
  // Sent ahead of the handshake on purpose. The empty params would not fit a hover either, yet the
  // expected code is the one for the server's state, so that check has to come first.
  c.request(1, "textDocument/hover", json::object());
  auto early = c.response(1);
  ASSERT_TRUE(early);
  EXPECT_EQ((*early)["error"]["code"], -32002);
  EXPECT_EQ((*early)["error"]["message"], "Server not initialized");

  c.handshake();
  struct Row {
    int id;
    std::string method;
    json params;
    int code;
    std::string message;
  };
  // A second "initialize" is refused although its params are well formed. The other two rows name
  // methods with no request handler: one is absent from the capabilities, and the other exists
  // only as a notification, so giving it an id makes it unknown.
  const Row rows[] = {
      {2, "initialize", json{{"capabilities", json::object()}}, -32600, "Invalid request"},
      {3, "textDocument/signatureHelp", json::object(), -32601, "Method not found"},
      {4, "textDocument/didOpen", nullptr, -32601, "Method not found"}, // a notification name
  };
  for (const auto& row : rows) {
    c.request(row.id, row.method, row.params);
    auto answer = c.response(row.id);
    ASSERT_TRUE(answer) << row.method;
    EXPECT_EQ((*answer)["error"]["code"], row.code) << row.method;
    EXPECT_EQ((*answer)["error"]["message"], row.message) << row.method;
  }

  // Not JSON at all: "Parse error" with id null.
  c.send_raw("Content-Length: 5\r\n\r\n{oops");
  // The body "{oops" is exactly the five bytes announced, so the framing holds and only the JSON
  // fails. With no id to read from it, the answer has to be found by its "error" member.
  auto parse_error = c.wait_for([](const json& m) { return m.contains("error"); });
  ASSERT_TRUE(parse_error);
  EXPECT_EQ((*parse_error)["id"], nullptr);
  EXPECT_EQ((*parse_error)["error"]["code"], -32700);
  EXPECT_EQ((*parse_error)["error"]["message"], "Parse error");
}

TEST(Lifecycle, ValidJsonThatIsNoMessageIsAnInvalidRequest) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  // An array of numbers parses, so this is no parse error, but it has no id to answer to and the
  // reply carries null.
  c.send(json::array({1, 2}));
  auto answer = c.wait_for([](const json& m) { return m.contains("error"); });
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["id"], nullptr);
  EXPECT_EQ((*answer)["error"]["message"], "Invalid request");
}

TEST(Lifecycle, ShutdownThenRequestsAreInvalidAndExitEndsTheProcess) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.request(5, "shutdown");
  auto down = c.response(5);
  ASSERT_TRUE(down);
  EXPECT_EQ((*down)["result"], nullptr);
  // These params are complete, so the refusal can only come from the shutdown before it.
  c.request(6, "textDocument/hover",
            json{{"textDocument", {{"uri", "file:///a.yaml"}}},
                 {"position", {{"line", 0}, {"character", 0}}}});
  auto refused = c.response(6);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["error"]["message"], "Invalid request");
  c.notify("exit");
  // stdin stays open: the process still ends, with status 0.
  EXPECT_EQ(c.wait_exit(), 0);
}

TEST(Lifecycle, MissingParamsOfARequestWithParams) {
  TestClient c(KAVEX_YAML_BINARY);
  // No handshake comes first: a second "initialize" is refused as an invalid request, which would
  // hide the missing params.
  c.request(1, "initialize");
  auto answer = c.response(1);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["error"]["code"], -32602);
  EXPECT_EQ((*answer)["error"]["message"], "Missing params field");
}

} // namespace
