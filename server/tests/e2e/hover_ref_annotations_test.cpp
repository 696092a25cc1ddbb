// Hover over the real process with a schema served by the loopback proxy whose properties refer
// to definitions: the annotations written beside a "$ref" are shown in place of the target's,
// through chains of references and recursive definitions; long values are cut.
#include <gtest/gtest.h>

#include <string>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using http_test::json_answer;

constexpr const char* kUri = "file:///work/ci/workflow.yaml";
constexpr const char* kSchemaUrl = "http://schemas.test/workflow.json";

constexpr const char* kWorkflowSchema = R"({
  "type": "object",
  "properties": {
    "env": {"$ref": "#/definitions/env", "description": "Variables for every job"},
    "defaults": {"$ref": "#/definitions/env"},
    "jobs": {"type": "object", "properties": {"build": {"$ref": "#/definitions/job"}}},
    "note": {"$ref": "#/definitions/text", "title": "A note", "default": "none"}
  },
  "definitions": {
    "env": {"type": "object", "description": "A map of variables", "default": {}},
    "job": {"type": "object", "properties": {
      "env": {"$ref": "#/definitions/env", "description": "Variables for this job"},
      "needs": {"$ref": "#/definitions/job", "description": "A job run first"}}},
    "text": {"type": "string"}
  }
})";

json markdown(const std::string& value) {
  return json{{"contents", {{"kind", "markdown"}, {"value", value}}}};
}

// A session whose loopback server serves the workflow schema from the start.
struct WorkflowSession : e2e::Session {
  WorkflowSession() : Session(deferred) {
    http.set(kSchemaUrl, json_answer(kWorkflowSchema));
    start();
  }
  json hover(int line, int character) { return Session::hover(kUri, line, character); }
};

TEST(HoverRefAnnotations, TheTextBesideTheReferenceIsShown) {
  WorkflowSession s;
  const std::string long_value(300, 'v');
  const std::string text = std::string("# yaml-language-server: $schema=") + kSchemaUrl +
                           "\n"                 // 0
                           "env: {A: 1}\n"      // 1
                           "defaults: {B: 2}\n" // 2
                           "jobs:\n"            // 3
                           "  build:\n"         // 4
                           "    env: {C: 3}\n"  // 5
                           "    needs:\n"       // 6
                           "      needs: {}\n"  // 7
                           "note: " +
                           long_value + "\n"; // 8
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  ASSERT_TRUE(s.client.diagnostics(kUri));
  ASSERT_TRUE(s.client.diagnostics(kUri)); // once the schema is cached
  const std::string env_tail = "\n**Schema type:** object\n\n**Default:** {}\n";
  struct Row {
    int line;
    int character;
    std::string expected;
  } rows[] = {
      {1, 1,
       "**Path:** `env`\n\n**Type:** mapping\n\n\n**Description:** Variables for every job\n" +
           env_tail},
      {2, 1,
       "**Path:** `defaults`\n\n**Type:** mapping\n\n\n**Description:** A map of variables\n" +
           env_tail},
      {5, 5,
       "**Path:** `jobs.build.env`\n\n**Type:** mapping\n\n\n**Description:** Variables for this "
       "job\n" +
           env_tail},
      {7, 7,
       "**Path:** `jobs.build.needs.needs`\n\n**Type:** mapping\n\n\n**Description:** A job run "
       "first\n\n**Schema type:** object\n"},
      // the title beside the reference, the target's type, the default beside it; the value
      // cut to 200 characters
      {8, 7,
       "**Path:** `note`\n\n**Type:** scalar\n\n**Value:** `" + std::string(199, 'v') +
           "…`\n\n\n**Description:** A note\n\n**Schema type:** string\n\n**Default:** "
           "\"none\"\n"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(s.hover(row.line, row.character), markdown(row.expected))
        << row.line << ":" << row.character;
  EXPECT_EQ(s.http.count(kSchemaUrl), 1u);
}

} // namespace
