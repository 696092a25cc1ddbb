// A recursive schema over the real process, served by the loopback proxy: a group holds groups
// and leaves to any depth. Every level validates the same, however deep: a good tree gets no
// diagnostic, a bad leaf gets its one error wherever it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using http_test::json_answer;

constexpr const char* kSchemaUrl = "http://schemas.test/tree.json";

constexpr const char* kTreeSchema = R"({
  "$ref": "#/definitions/group",
  "definitions": {
    "group": {"type": "object", "required": ["children"], "additionalProperties": false,
              "properties": {"name": {"type": "string"},
                             "children": {"type": "array", "items": {"oneOf": [
                               {"$ref": "#/definitions/group"}, {"$ref": "#/definitions/leaf"}]}}}},
    "leaf": {"type": "object", "required": ["test"], "additionalProperties": false,
             "properties": {"test": {"type": "string"}}}}})";

// `levels` groups, one inside the other, in block style; the innermost holds `leaves`, each
// given as its lines.
std::string tree(int levels, const std::vector<std::vector<std::string>>& leaves) {
  std::string text = "children:\n";
  std::string pad = "  ";
  for (int i = 1; i < levels; ++i) {
    text += pad + "- children:\n";
    pad += "    ";
  }
  for (const auto& leaf : leaves) {
    text += pad + "- " + leaf[0] + "\n";
    for (std::size_t i = 1; i < leaf.size(); ++i)
      text += pad + "  " + leaf[i] + "\n";
  }
  return text;
}

std::vector<std::string> messages(const std::optional<json>& params) {
  std::vector<std::string> out;
  if (!params)
    return {"<no publishDiagnostics>"};
  for (const auto& d : (*params)["diagnostics"])
    out.push_back(d.value("code", "") + ": " + d.value("message", ""));
  return out;
}

// A session whose loopback server serves the tree schema from the start.
struct TreeSession : e2e::Session {
  TreeSession() : Session(deferred) {
    http.set(kSchemaUrl, json_answer(kTreeSchema));
    start();
  }
};

TEST(RecursiveSchema, EveryLevelValidatesTheSame) {
  // A bad leaf makes the outermost item match neither branch: the one error stands there,
  // whatever the depth of the leaf.
  const std::string no_match =
      "schemaType: Value at children[0] does not match any of the 2 oneOf schemas";
  struct Row {
    std::string text;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {tree(1, {{"test: a"}}), {}},
      {tree(6, {{"test: a"}}), {}},
      {tree(12, {{"test: a"}, {"test: b"}}), {}},
      {tree(20, {{"test: a"}}), {}},
      // a key the leaf does not allow, a value of the wrong type, neither group nor leaf
      {tree(1, {{"test: a", "extra: 1"}}), {no_match}},
      {tree(6, {{"test: a", "extra: 1"}}), {no_match}},
      {tree(20, {{"test: a", "extra: 1"}}), {no_match}},
      {tree(6, {{"test:", "  - a"}}), {no_match}},
      {tree(6, {{"name: x"}}), {no_match}},
  };
  TreeSession s;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string uri = "file:///work/tree/t" + std::to_string(i) + ".yaml";
    const std::string text =
        std::string("# yaml-language-server: $schema=") + kSchemaUrl + "\n" + rows[i].text;
    s.client.notify("textDocument/didOpen", e2e::did_open(uri, text));
    auto published = s.client.diagnostics(uri);
    if (i == 0) // the first run publishes once more when the download ends
      published = s.client.diagnostics(uri);
    EXPECT_EQ(messages(published), rows[i].expected) << rows[i].text;
  }
  EXPECT_EQ(s.http.count(kSchemaUrl), 1u);
}

} // namespace
