// "textDocument/hover" over the real process: the answer's JSON form, the schema section once the
// schema served by the loopback proxy is cached, the `hover` switch, and the documents that give
// no answer (not open, not loaded).
#include <gtest/gtest.h>

#include <string>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using http_test::json_answer;

constexpr const char* kUri = "file:///work/app/deployment.yaml";
constexpr const char* kSchemaUrl = "http://schemas.test/deployment.json";

constexpr const char* kDeploymentSchema = R"({
  "type": "object",
  "required": ["apiVersion", "kind"],
  "properties": {
    "apiVersion": {"type": "string", "description": "The API version"},
    "kind": {"enum": ["Deployment"]},
    "size": {"description": "The size", "type": "integer", "default": 3, "examples": [1, 2]},
    "spec": {
      "type": "object",
      "properties": {
        "replicas": {"type": "integer", "description": "Number of pods", "default": 1},
        "containers": {"type": "array", "items": {"properties": {
          "name": {"type": "string", "title": "Container name"}}}}
      }
    }
  }
})";

const std::string kText = std::string("# yaml-language-server: $schema=") + kSchemaUrl +
                          "\n"
                          "apiVersion: apps/v1\n"
                          "kind: Deployment\n"
                          "size: 5\n"
                          "spec:\n"
                          "  replicas: 2\n"
                          "  containers:\n"
                          "    - name: web\n";

// A session whose loopback server serves the deployment schema from the start.
struct HoverSession : e2e::Session {
  explicit HoverSession(json options = json::object()) : Session(deferred) {
    http.set(kSchemaUrl, json_answer(kDeploymentSchema));
    start(std::move(options));
  }
  // Opens `text` and waits for its diagnostics: the first publication comes before the schema
  // download ends, the second once the schema is cached.
  void open(const std::string& uri, const std::string& text, bool downloads = false) {
    client.notify("textDocument/didOpen", e2e::did_open(uri, text));
    EXPECT_TRUE(client.diagnostics(uri));
    if (downloads) {
      EXPECT_TRUE(client.diagnostics(uri));
    }
  }
};

json markdown(const std::string& value) {
  return json{{"contents", {{"kind", "markdown"}, {"value", value}}}};
}

TEST(HoverRequest, ASchemaPropertyShowsItsDescriptionTypeDefaultAndExamples) {
  HoverSession s;
  s.open(kUri, kText, true);
  EXPECT_EQ(s.hover(kUri, 3, 6),
            markdown("**Path:** `size`\n\n**Type:** scalar\n\n**Value:** `5`\n\n\n**Description:** "
                     "The size\n\n**Schema type:** integer\n\n**Default:** 3\n\n**Examples:**\n- "
                     "1\n- 2\n"));
  // A key answers for its value; items and nested properties resolve too.
  EXPECT_EQ(s.hover(kUri, 5, 3),
            markdown("**Path:** `spec.replicas`\n\n**Type:** scalar\n\n**Value:** `2`\n\n\n"
                     "**Description:** Number of pods\n\n**Schema type:** integer\n\n"
                     "**Default:** 1\n"));
  EXPECT_EQ(s.hover(kUri, 7, 12),
            markdown("**Path:** `spec.containers[0].name`\n\n**Type:** scalar\n\n**Value:** "
                     "`web`\n\n\n**Description:** Container name\n\n**Schema type:** string\n"));
  // The ":" after a key, and a line past the end, are on no node.
  EXPECT_EQ(s.hover(kUri, 3, 4), json(nullptr));
  EXPECT_EQ(s.hover(kUri, 40, 0), json(nullptr));
  EXPECT_EQ(s.http.count(kSchemaUrl), 1u);
}

TEST(HoverRequest, WithoutASchemaTheTextHasNoSchemaSection) {
  HoverSession s;
  s.open(kUri, "size: 5\n");
  EXPECT_EQ(s.hover(kUri, 0, 6),
            markdown("**Path:** `size`\n\n**Type:** scalar\n\n**Value:** `5`\n"));
}

TEST(HoverRequest, AnswersNullWhenSwitchedOffNotOpenOrNotLoaded) {
  {
    HoverSession s(json{{"hover", false}});
    s.open(kUri, kText, true);
    EXPECT_EQ(s.hover(kUri, 3, 6), json(nullptr));
    // Switched back on by a configuration change.
    s.client.notify("workspace/didChangeConfiguration", {{"settings", json::object()}});
    EXPECT_EQ(s.hover(kUri, 3, 6)["contents"]["kind"], "markdown");
  }
  HoverSession s;
  EXPECT_EQ(s.hover("file:///work/app/never-opened.yaml", 0, 0), json(nullptr));
  // A syntax error: the text is stored but no document loaded.
  s.open(kUri, "size: 5\nlist: [1, 2\n");
  EXPECT_EQ(s.hover(kUri, 0, 6), json(nullptr));
  // Only comments: loaded, but no document.
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {"# only a comment\n"}));
  s.client.diagnostics(kUri);
  EXPECT_EQ(s.hover(kUri, 0, 3), json(nullptr));
  s.client.notify("textDocument/didClose", e2e::did_close(kUri));
  s.client.diagnostics(kUri);
  EXPECT_EQ(s.hover(kUri, 0, 0), json(nullptr));
}

TEST(HoverRequest, ParamsThatDoNotFitAreInvalid) {
  HoverSession s;
  s.client.request(1, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}});
  auto answer = s.client.response(1);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["error"]["code"], -32602);
}

} // namespace
