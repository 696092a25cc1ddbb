// textDocument/completion over the real process: schema items from a schema served by the
// loopback server (as `httpProxy`), the enum of a value, the gate, a text that does not load and
// a schema whose download has not finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using e2e::Session;
using e2e::TestClient;
using http_test::json_answer;

constexpr const char* kUri = "file:///work/app/deployment.yaml";
constexpr const char* kSchemaUrl = "http://schemas.test/deployment.json";

// With apiVersion already in the document, two of the three required keys remain, and that is
// where the "2 required properties" of the first test comes from. The optional spec is offered as
// a key but stays out of the snippet.
constexpr const char* kDeploymentSchema = R"({
  "type": "object",
  "required": ["apiVersion", "kind", "metadata"],
  "properties": {
    "apiVersion": {"type": "string", "description": "The versioned schema"},
    "kind": {"type": "string", "enum": ["Deployment", "StatefulSet"]},
    "metadata": {"type": "object", "properties": {"name": {"type": "string"}}},
    "spec": {"type": "object"}
  }
})";

json completion_at(TestClient& client, int id, const std::string& uri, int line, int character) {
  client.request(id, "textDocument/completion",
                 json{{"textDocument", {{"uri", uri}}},
                      {"position", {{"line", line}, {"character", character}}}});
  auto answer = client.response(id);
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_TRUE(answer) << "no answer to request " << id;
  // The fallback is a string, not null, so a request that was never answered cannot satisfy a test
  // that expects a null result.
  return answer ? (*answer)["result"] : json("<no answer>");
}

// Sorting makes the comparison independent of the server's order. A result that is not an array
// gives an empty vector, so the caller's comparison reports it instead of an exception.
std::vector<std::string> sorted_labels(const json& items) {
  std::vector<std::string> out;
  if (items.is_array())
    for (const auto& item : items)
      out.push_back(item["label"].get<std::string>());
  std::sort(out.begin(), out.end());
  return out;
}

const std::string kModeline = std::string("# yaml-language-server: $schema=") + kSchemaUrl + "\n";

TEST(Completion, SchemaPropertiesOnABlankLineAndTheEnumOfAValue) {
  Session s;
  // The answer has to be in place before didOpen, which sets off the download.
  s.http.set(kSchemaUrl, json_answer(kDeploymentSchema));
  s.client.notify("textDocument/didOpen",
                  e2e::did_open(kUri, kModeline + "apiVersion: apps/v1\n\n"));
  // The first publication comes before the download ends, the second once the schema is in.
  s.client.diagnostics(kUri);
  // Both publications must be consumed here: completion would otherwise race the download, and a
  // leftover one would be mistaken for the publication that follows the next didChange.
  s.client.diagnostics(kUri);

  const json items = completion_at(s.client, 1, kUri, 2, 0);
  EXPECT_EQ(sorted_labels(items),
            (std::vector<std::string>{"(all required)", "kind", "metadata", "spec"}));
  const auto snippet = std::find_if(items.begin(), items.end(),
                                    [](const json& i) { return i["label"] == "(all required)"; });
  ASSERT_NE(snippet, items.end());
  // The custom raw-string delimiter is needed because the label ends in a parenthesis followed by
  // a quote. In the metadata placeholder the closing brace of the empty map is escaped, since a
  // bare one would end the placeholder.
  EXPECT_EQ(*snippet, json::parse(R"j({"label": "(all required)", "kind": 15,
      "detail": "2 required properties", "sortText": "!",
      "insertText": "kind: ${1:\"\"}\nmetadata: ${2:{\\}}", "insertTextFormat": 2})j"));
  const auto kind =
      std::find_if(items.begin(), items.end(), [](const json& i) { return i["label"] == "kind"; });
  ASSERT_NE(kind, items.end());
  EXPECT_EQ(*kind, json::parse(R"({"label": "kind", "kind": 5, "detail": "string"})"));

  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {kModeline + "kind: \n"}));
  s.client.diagnostics(kUri);
  // Column 6 lies just after "kind: ". The array is compared unsorted, so the enum's order counts
  // too.
  EXPECT_EQ(completion_at(s.client, 2, kUri, 1, 6), json::parse(R"([
      {"label": "Deployment", "kind": 12, "detail": "string"},
      {"label": "StatefulSet", "kind": 12, "detail": "string"}])"));
  // A property's description is Markdown documentation.
  s.client.notify("textDocument/didChange",
                  e2e::did_change(kUri, {kModeline + "apiVersion: v1\napi: 1\n"}));
  s.client.diagnostics(kUri);
  const json on_key = completion_at(s.client, 3, kUri, 2, 2);
  const auto api = std::find_if(on_key.begin(), on_key.end(),
                                [](const json& i) { return i["label"] == "apiVersion"; });
  ASSERT_NE(api, on_key.end());
  EXPECT_EQ((*api)["documentation"],
            json::parse(R"({"kind": "markdown", "value": "The versioned schema"})"));
}

TEST(Completion, NullWhenSwitchedOffNotOpenNotLoadedOrEmpty) {
  {
    // The inner scope ends this session before the next begins. The same text and position yield
    // an item below, so the null here is due to the setting.
    Session s(json{{"completion", false}});
    s.client.notify("textDocument/didOpen", e2e::did_open(kUri, "- a: 1\n- \n"));
    s.client.diagnostics(kUri);
    EXPECT_EQ(completion_at(s.client, 1, kUri, 1, 2), nullptr);
  }
  Session s;
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, "- a: 1\n- \n"));
  s.client.diagnostics(kUri);
  // Without a schema the key comes from the sibling item, and carries no detail.
  EXPECT_EQ(completion_at(s.client, 1, kUri, 1, 2), json::parse(R"([{"label": "a", "kind": 5}])"));
  EXPECT_EQ(completion_at(s.client, 2, "file:///work/app/other.yaml", 0, 0), nullptr);
  // Nothing applies: null, never an empty list.
  EXPECT_EQ(completion_at(s.client, 3, kUri, 0, 5), nullptr);
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {"- a: 1\n- [\n"}));
  s.client.diagnostics(kUri);
  EXPECT_EQ(completion_at(s.client, 4, kUri, 1, 2), nullptr);
  // Params without a position are refused.
  s.client.request(5, "textDocument/completion", json{{"textDocument", {{"uri", kUri}}}});
  // The raw response is read because completion_at passes on only the result, not the error.
  auto refused = s.client.response(5);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["error"]["code"], -32602);
}

TEST(Completion, ASchemaStillDownloadingOffersOnlyTheDocumentsItems) {
  Session s;
  s.http.set(kSchemaUrl, http_test::CannedAnswer{}.stalled());
  s.client.notify("textDocument/didOpen",
                  e2e::did_open(kUri, kModeline + "kind: Deployment\nother:\n  kind: \n"));
  // The association is recorded before the download starts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Seeing the request arrive proves that the download is under way; the deadline keeps a missing
  // request from hanging the test.
  while (s.http.count(kSchemaUrl) < 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(s.http.count(kSchemaUrl), 1u);
  // Column 8 is two spaces plus "kind: ". The value comes from the top-level kind; the schema's
  // enum would have added StatefulSet and a detail.
  EXPECT_EQ(completion_at(s.client, 1, kUri, 3, 8),
            json::parse(R"([{"label": "Deployment", "kind": 12}])"));
  s.http.stop();
}

} // namespace
