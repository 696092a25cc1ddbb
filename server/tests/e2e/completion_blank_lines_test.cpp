// textDocument/completion over the real process where people type: blank lines under a key,
// after a nested mapping, after a sequence, an empty document, values inside anyOf branches (the
// schema served by the loopback server as `httpProxy`), and keys from the document alone. Each
// row is a text with "^" at the cursor and the exact items, sorted by label.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using e2e::Session;
using e2e::TestClient;
using http_test::json_answer;

constexpr const char* kSchemaUrl = "http://schemas.test/workflow.json";

constexpr const char* kWorkflowSchema = R"({
  "type": "object",
  "required": ["on", "jobs"],
  "properties": {
    "name": {"type": "string"},
    "on": {"type": "object", "properties": {
      "push": {"type": "object", "description": "Runs on a push"},
      "pull_request": {"type": "object"}}},
    "permissions": {"anyOf": [{"enum": ["read-all", "write-all"]}, {"type": "object"}]},
    "jobs": {"type": "object"},
    "steps": {"type": "array", "items": {"type": "object", "properties": {
      "run": {"type": "string"}, "uses": {"type": "string"}}}}
  }
})";

// The text without its "^" and the editor position of the "^" (ASCII texts only).
std::pair<std::string, json> position_of_caret(const std::string& marked) {
  const auto at = marked.find('^');
  EXPECT_NE(at, std::string::npos) << marked;
  const std::string before = marked.substr(0, at);
  const auto line = std::count(before.begin(), before.end(), '\n');
  const auto line_start = before.rfind('\n');
  const auto character =
      line_start == std::string::npos ? before.size() : before.size() - line_start - 1;
  return {before + marked.substr(at + 1), json{{"line", line}, {"character", character}}};
}

// The completion result with its items sorted by label (null stays null).
json sorted_completion(TestClient& client, int id, const std::string& uri, const json& position) {
  client.request(id, "textDocument/completion",
                 json{{"textDocument", {{"uri", uri}}}, {"position", position}});
  auto answer = client.response(id);
  EXPECT_TRUE(answer) << "no answer to request " << id;
  if (!answer)
    return "<no answer>";
  json items = (*answer)["result"];
  if (items.is_array())
    std::sort(items.begin(), items.end(), [](const json& a, const json& b) {
      return a["label"].get<std::string>() < b["label"].get<std::string>();
    });
  return items;
}

const std::string kModeline = std::string("# yaml-language-server: $schema=") + kSchemaUrl + "\n";

constexpr const char* kAllRequired = R"j({"label": "(all required)", "kind": 15,
    "detail": "2 required properties", "sortText": "!",
    "insertText": "on: ${1:{\\}}\njobs: ${2:{\\}}", "insertTextFormat": 2})j";
constexpr const char* kJobs = R"({"label": "jobs", "kind": 5, "detail": "object"})";
constexpr const char* kName = R"({"label": "name", "kind": 5, "detail": "string"})";
constexpr const char* kOn = R"({"label": "on", "kind": 5, "detail": "object"})";
constexpr const char* kPermissions = R"({"label": "permissions", "kind": 5})";
constexpr const char* kSteps = R"({"label": "steps", "kind": 5, "detail": "array"})";

json items(std::initializer_list<const char*> texts) {
  json out = json::array();
  for (const char* text : texts)
    out.push_back(json::parse(text));
  return out;
}

// The same items, each replacing the key under the cursor on `line`, columns `start` to `end`.
json replacing(json list, int line, int start, int end) {
  for (auto& item : list)
    item["textEdit"] = {{"newText", item["label"]},
                        {"range",
                         {{"start", {{"line", line}, {"character", start}}},
                          {"end", {{"line", line}, {"character", end}}}}}};
  return list;
}

TEST(CompletionWhereTyped, BlankLinesEmptyDocumentsAndValuesInBranches) {
  struct Row {
    const char* marked; // after the modeline
    json expected;
  };
  const Row rows[] = {
      // A blank line under a key whose value is empty: that key's properties.
      {"on:\n  ^\nname: x\n", items({R"({"label": "pull_request", "kind": 5, "detail": "object"})",
                                     R"({"label": "push", "kind": 5, "detail": "object",
                  "documentation": {"kind": "markdown", "value": "Runs on a push"}})"})},
      // Column 0 after a nested mapping, on the blank line and before the next key: the root's.
      {"on:\n  push: {}\n^\nname: x\n", items({kJobs, kPermissions, kSteps})},
      // Before the next key: an item replaces that key (line 4 counts the modeline).
      {"on:\n  push: {}\n\n^name: x\n", replacing(items({kJobs, kPermissions, kSteps}), 4, 0, 4)},
      // Column 0 after a sequence at the end of the text: the root's.
      {"steps:\n  - run: x\n\n^", items({kAllRequired, kJobs, kName, kOn, kPermissions})},
      // Nothing but the modeline: every root property and the snippet.
      {"^", items({kAllRequired, kJobs, kName, kOn, kPermissions, kSteps})},
      // The enum of an anyOf branch.
      {"permissions: ^\n",
       items({R"({"label": "read-all", "kind": 12})", R"({"label": "write-all", "kind": 12})"})},
  };
  Session s;
  s.http.set(kSchemaUrl, json_answer(kWorkflowSchema));
  const std::string uri = "file:///work/app/workflow.yaml";
  s.client.notify("textDocument/didOpen", e2e::did_open(uri, kModeline + "name: x\n"));
  // The first publication comes before the download ends, the second once the schema is in.
  s.client.diagnostics(uri);
  s.client.diagnostics(uri);
  int id = 0;
  for (const auto& row : rows) {
    auto [text, position] = position_of_caret(kModeline + row.marked);
    s.client.notify("textDocument/didChange", e2e::did_change(uri, {text}));
    s.client.diagnostics(uri);
    EXPECT_EQ(sorted_completion(s.client, ++id, uri, position), row.expected) << row.marked;
  }
  EXPECT_EQ(s.http.count(kSchemaUrl), 1u);
}

TEST(CompletionWhereTyped, AnEmptyFileWithASchemaFromTheSettings) {
  Session s(json{{"schemas", {{kSchemaUrl, "/work/**/workflow.yaml"}}}});
  s.http.set(kSchemaUrl, json_answer(kWorkflowSchema));
  const std::string uri = "file:///work/app/workflow.yaml";
  s.client.notify("textDocument/didOpen", e2e::did_open(uri, ""));
  s.client.diagnostics(uri);
  s.client.diagnostics(uri);
  EXPECT_EQ(sorted_completion(s.client, 1, uri, json{{"line", 0}, {"character", 0}}),
            items({kAllRequired, kJobs, kName, kOn, kPermissions, kSteps}));
}

TEST(CompletionWhereTyped, KeysFromTheDocumentAloneAreNeverDuplicates) {
  struct Row {
    const char* marked;
    json expected;
  };
  const Row rows[] = {
      // Every other key of the mapping is there already.
      {"a: 1\nb^: 2\nc: 3\n", nullptr},
      // The keys of the other items, less those this item has (the one typed aside).
      {"- name: x\n  port: 1\n- port: 2\n  na^: y\n",
       replacing(items({R"({"label": "name", "kind": 5})"}), 3, 2, 4)},
      // A blank line in a mapping: nothing the document could offer is missing there.
      {"a: 1\n\n^\nb: 2\n", nullptr},
  };
  Session s;
  const std::string uri = "file:///work/app/plain.yaml";
  s.client.notify("textDocument/didOpen", e2e::did_open(uri, "a: 1\n"));
  s.client.diagnostics(uri);
  int id = 0;
  for (const auto& row : rows) {
    auto [text, position] = position_of_caret(row.marked);
    s.client.notify("textDocument/didChange", e2e::did_change(uri, {text}));
    s.client.diagnostics(uri);
    EXPECT_EQ(sorted_completion(s.client, ++id, uri, position), row.expected) << row.marked;
  }
}

} // namespace
