// Document synchronisation, settings and syntax diagnostics over the real process: what the
// editor shows after each notification.
#include <gtest/gtest.h>

#include "lsp_test_client.hpp"

namespace {

using e2e::json;
using e2e::TestClient;

const std::string kUri = "file:///w/doc.yaml";

json only(const std::optional<json>& published) {
  EXPECT_TRUE(published);
  if (!published)
    return json();
  EXPECT_FALSE(published->contains("version"));
  return (*published)["diagnostics"];
}

TEST(Sync, SyntaxDiagnosticsFollowEveryText) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();

  c.notify("textDocument/didOpen", e2e::did_open(kUri, "a: 1\nb: [1, 2\n"));
  auto broken = only(c.diagnostics(kUri));
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken[0]["code"], "yamlSyntax");
  EXPECT_EQ(broken[0]["severity"], 1);
  EXPECT_EQ(broken[0]["source"], "kavex-yaml");
  // The unclosed "[" is found at the end of the text, on the empty last line: the range ends at
  // the end of that line, never past it.
  EXPECT_EQ(broken[0]["range"]["start"]["line"], 2);
  EXPECT_EQ(broken[0]["range"]["end"]["character"], 0);
  EXPECT_EQ(broken[0]["range"]["end"]["line"], broken[0]["range"]["start"]["line"]);

  // Only the last content change counts.
  c.notify("textDocument/didChange", e2e::did_change(kUri, {"x: [\n", "a: 1\n"}));
  EXPECT_EQ(only(c.diagnostics(kUri)), json::array());

  c.notify("textDocument/didChange", e2e::did_change(kUri, {"k: a\x01z\n"}));
  auto invalid = only(c.diagnostics(kUri));
  ASSERT_EQ(invalid.size(), 1u);
  EXPECT_EQ(invalid[0]["code"], "invalidCharacter");
  EXPECT_EQ(invalid[0]["range"]["start"], json::parse(R"({"line":0,"character":4})"));

  std::string deep = std::string(257, '[') + std::string(257, ']');
  c.notify("textDocument/didChange", e2e::did_change(kUri, {deep}));
  auto nesting = only(c.diagnostics(kUri));
  ASSERT_EQ(nesting.size(), 1u);
  EXPECT_NE(nesting[0]["message"].get<std::string>().find("(max: 256)"), std::string::npos);
  EXPECT_EQ(nesting[0]["range"]["start"], json::parse(R"({"line":0,"character":256})"));

  // An empty list of changes does nothing at all: the next publication is for the close.
  c.notify("textDocument/didChange", e2e::did_change(kUri, {}));
  c.notify("textDocument/didClose", e2e::did_close(kUri));
  EXPECT_EQ(only(c.diagnostics(kUri)), json::array());
}

// A change follows an open: one of a document never opened, or closed since, is ignored (no
// diagnostics for a document every query answers null for) and said once per document.
TEST(Sync, ChangeOfADocumentThatIsNotOpenIsIgnored) {
  const std::string never = "file:///w/never.yaml";
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didChange", e2e::did_change(never, {"a: [\n"}));
  c.notify("textDocument/didChange", e2e::did_change(never, {"b: [\n"}));
  c.request(1, "textDocument/hover",
            {{"textDocument", {{"uri", never}}}, {"position", {{"line", 0}, {"character", 0}}}});
  EXPECT_EQ(c.response(1).value_or(json())["result"], nullptr);
  // Closing a document that was never open publishes an empty list, which comes after anything
  // the changes would have published.
  c.notify("textDocument/didClose", e2e::did_close("file:///w/other.yaml"));
  EXPECT_EQ(only(c.diagnostics("file:///w/other.yaml")), json::array());
  int said = 0;
  for (const auto& m : c.pending()) {
    EXPECT_FALSE(m.value("method", "") == "textDocument/publishDiagnostics" &&
                 m["params"]["uri"] == never)
        << m.dump();
    if (m.value("method", "") == "window/logMessage" &&
        m["params"]["message"].get<std::string>().find(never) != std::string::npos)
      ++said;
  }
  EXPECT_EQ(said, 1);

  // Once open, its changes count; after its close they are ignored again.
  c.notify("textDocument/didOpen", e2e::did_open(never, "a: 1\n"));
  EXPECT_EQ(only(c.diagnostics(never)), json::array());
  c.notify("textDocument/didChange", e2e::did_change(never, {"a: [\n"}));
  EXPECT_EQ(only(c.diagnostics(never)).size(), 1u);
  c.notify("textDocument/didClose", e2e::did_close(never));
  EXPECT_EQ(only(c.diagnostics(never)), json::array());
  c.notify("textDocument/didChange", e2e::did_change(never, {"a: [\n"}));
  c.request(2, "textDocument/hover",
            {{"textDocument", {{"uri", never}}}, {"position", {{"line", 0}, {"character", 0}}}});
  EXPECT_EQ(c.response(2).value_or(json())["result"], nullptr);
  c.notify("textDocument/didClose", e2e::did_close("file:///w/other.yaml"));
  EXPECT_EQ(only(c.diagnostics("file:///w/other.yaml")), json::array());
  for (const auto& m : c.pending())
    EXPECT_FALSE(m.value("method", "") == "textDocument/publishDiagnostics" &&
                 m["params"]["uri"] == never)
        << m.dump();
}

TEST(Sync, WatchedFilesRevalidateEveryOpenDocument) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didOpen", e2e::did_open("file:///w/a.yaml", "a: [\n"));
  c.notify("textDocument/didOpen", e2e::did_open("file:///w/b.yaml", "b: 1\n"));
  ASSERT_TRUE(c.diagnostics("file:///w/a.yaml"));
  ASSERT_TRUE(c.diagnostics("file:///w/b.yaml"));
  for (const char* changed : {"file:///w/.editorconfig", "file:///w/x.yaml"}) {
    c.notify("workspace/didChangeWatchedFiles",
             json{{"changes", json::array({{{"uri", changed}, {"type", 2}}})}});
    EXPECT_EQ(only(c.diagnostics("file:///w/a.yaml")).size(), 1u) << changed;
    EXPECT_EQ(only(c.diagnostics("file:///w/b.yaml")), json::array()) << changed;
  }
  // Also with no changes listed.
  c.notify("workspace/didChangeWatchedFiles", json{{"changes", json::array()}});
  EXPECT_TRUE(c.diagnostics("file:///w/a.yaml"));
}

TEST(Sync, SettingsDecideWhetherToValidate) {
  struct Row {
    const char* name;
    json options;
    bool validates;
  };
  const Row rows[] = {
      {"validate off", json{{"validate", false}}, false},
      {"validate null means unset", json{{"validate", nullptr}}, true},
      {"wrongly typed key refuses the whole record", json{{"validate", false}, {"hover", "no"}},
       true},
      {"array form, validate is element 12",
       json::array({json::array(), false, json::object(), nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, false}),
       false},
      {"unknown keys are ignored", json{{"validate", false}, {"Validate", true}}, false},
  };
  for (const auto& row : rows) {
    TestClient c(KAVEX_YAML_BINARY);
    c.handshake(row.options);
    c.notify("textDocument/didOpen", e2e::did_open(kUri, "a: [\n"));
    EXPECT_EQ(only(c.diagnostics(kUri)).size(), row.validates ? 1u : 0u) << row.name;
  }
}

TEST(Sync, ARefusedConfigurationChangeKeepsTheOldRecord) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake(json{{"validate", false}});
  c.notify("workspace/didChangeConfiguration", json{{"settings", {{"validate", 1}}}});
  c.notify("textDocument/didOpen", e2e::did_open(kUri, "a: [\n"));
  EXPECT_EQ(only(c.diagnostics(kUri)), json::array());
  // {} replaces the record with the defaults: validation is on again.
  c.notify("workspace/didChangeConfiguration", json{{"settings", json::object()}});
  c.notify("textDocument/didChange", e2e::did_change(kUri, {"a: [\n"}));
  EXPECT_EQ(only(c.diagnostics(kUri)).size(), 1u);
}

TEST(Sync, SuppressionCommentsSilenceTheSyntaxDiagnostic) {
  struct Row {
    const char* text;
    std::size_t published;
  };
  const Row rows[] = {
      {"# kavex-yaml-disable-next-line yamlSyntax\na: b: c\n", 0},
      {"# kavex-yaml-disable-next-line flowMap, duplicateKey\na: b: c\n", 1},
      {"# kavex-yaml-disable-next-line flowMap yamlSyntax\na: b: c\n", 1},
      {"# kavex-yaml-disable-next-line ,\na: b: c\n", 0},
      {"# kavex-yaml-disable-next-line\n\na: b: c\n", 1}, // covers the blank line only
      {"a: [\n  # kavex-yaml-disable-file\n", 0},
      {"#kavex-yaml-disable-file\na: [\n", 1},
  };
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didOpen", e2e::did_open(kUri, ""));
  EXPECT_EQ(only(c.diagnostics(kUri)), json::array());
  for (const auto& row : rows) {
    c.notify("textDocument/didChange", e2e::did_change(kUri, {row.text}));
    EXPECT_EQ(only(c.diagnostics(kUri)).size(), row.published) << row.text;
  }
}

} // namespace
