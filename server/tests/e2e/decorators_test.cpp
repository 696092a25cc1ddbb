// The decorator requests over the real process: document links, document colors with the
// `colorDecorators` gate, color presentations and the schema code lens, including the answers
// for documents that are not open (colors: an empty list, never null) and texts that do not load.
#include <gtest/gtest.h>

#include <string>

#include "http_test_server.hpp"
#include "lsp_test_client.hpp"
#include "session.hpp"

namespace {

using e2e::json;
using e2e::Session;
using e2e::TestClient;

constexpr const char* kUri = "file:///work/site/values.yaml";

json document(const std::string& uri) { return {{"textDocument", {{"uri", uri}}}}; }

json range(int line, int start, int end) {
  return {{"start", {{"line", line}, {"character", start}}},
          {"end", {{"line", line}, {"character", end}}}};
}

TEST(Decorators, LinksOfAnOpenDocument) {
  Session s;
  const std::string text = "home: see https://example.com/a.\n"
                           "values: !include parts/b.yaml\n"
                           "\xF0\x9F\x98\x80: http://x.io/\n";
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  const json links = e2e::result_of(s.client, 1, "textDocument/documentLink", document(kUri));
  const json expected = json::parse(R"([
    {"range": {"start": {"line": 0, "character": 10}, "end": {"line": 0, "character": 31}},
     "target": "https://example.com/a"},
    {"range": {"start": {"line": 1, "character": 17}, "end": {"line": 1, "character": 29}},
     "target": "file:///work/site/parts/b.yaml", "tooltip": "Open included file"},
    {"range": {"start": {"line": 2, "character": 4}, "end": {"line": 2, "character": 16}},
     "target": "http://x.io/"}
  ])");
  EXPECT_EQ(links, expected);

  // Nothing to link, a text that does not load, a document that is not open: null.
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {"a: b\n"}));
  EXPECT_EQ(e2e::result_of(s.client, 2, "textDocument/documentLink", document(kUri)),
            json(nullptr));
  s.client.notify("textDocument/didChange", e2e::did_change(kUri, {"a: [https://x.io\n"}));
  EXPECT_EQ(e2e::result_of(s.client, 3, "textDocument/documentLink", document(kUri)),
            json(nullptr));
  EXPECT_EQ(
      e2e::result_of(s.client, 4, "textDocument/documentLink", document("file:///other.yaml")),
      json(nullptr));
}

TEST(Decorators, ColorsAreAlwaysAList) {
  Session s;
  const std::string text = "fg: '#ff0000'\nbg: '\xF0\x9F\x98\x80 #f00'\n";
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  const json colors = e2e::result_of(s.client, 1, "textDocument/documentColor", document(kUri));
  ASSERT_TRUE(colors.is_array());
  ASSERT_EQ(colors.size(), 2u) << colors.dump();
  EXPECT_EQ(colors[0]["range"], range(0, 5, 12));
  EXPECT_EQ(colors[0]["color"], json::parse(R"({"red":1.0,"green":0.0,"blue":0.0,"alpha":1.0})"));
  // UTF-16 columns: the emoji counts two.
  EXPECT_EQ(colors[1]["range"], range(1, 8, 12));

  // A document that is not open, and a text that does not load: an empty list, not null.
  EXPECT_EQ(
      e2e::result_of(s.client, 2, "textDocument/documentColor", document("file:///closed.yaml")),
      json::array());
  s.client.notify("textDocument/didClose", e2e::did_close(kUri));
  EXPECT_EQ(e2e::result_of(s.client, 3, "textDocument/documentColor", document(kUri)),
            json::array());
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, "a: red\nb: [\n"));
  EXPECT_EQ(e2e::result_of(s.client, 4, "textDocument/documentColor", document(kUri)),
            json::array());
}

TEST(Decorators, ColorDecoratorsOffAnswersAnEmptyList) {
  Session s(json{{"colorDecorators", false}});
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, "a: red\n"));
  EXPECT_EQ(e2e::result_of(s.client, 1, "textDocument/documentColor", document(kUri)),
            json::array());
}

TEST(Decorators, ColorPresentationsNeedNoDocument) {
  Session s;
  json params = document("file:///never-opened.yaml");
  params["range"] = range(0, 0, 1);
  params["color"] = {{"red", 0}, {"green", 0}, {"blue", 1}, {"alpha", 0.5}};
  EXPECT_EQ(e2e::result_of(s.client, 1, "textDocument/colorPresentation", params),
            json::parse(R"J([{"label": "#0000ff80"}, {"label": "rgba(0, 0, 255, 0.50)"},
                             {"label": "hsla(240, 100%, 50%, 0.50)"}])J"));
  // Beyond the float range: an infinity, read as 1 for red; nothing overflows.
  params["color"] = {{"red", 1e300}, {"green", -1e300}, {"blue", 0}, {"alpha", 1}};
  EXPECT_EQ(e2e::result_of(s.client, 2, "textDocument/colorPresentation", params),
            json::parse(R"J([{"label": "#ff0000"}, {"label": "rgb(255, 0, 0)"},
                             {"label": "hsl(0, 100%, 50%)"}])J"));
  // A color without a component is no valid request.
  params["color"].erase("alpha");
  s.client.request(3, "textDocument/colorPresentation", params);
  auto response = s.client.response(3);
  ASSERT_TRUE(response);
  EXPECT_EQ((*response)["error"]["code"], -32602);
}

TEST(Decorators, CodeLensNamesTheSchema) {
  Session s;
  s.http.set("http://schemas.test/titled.json",
             http_test::json_answer(R"({"title": "Service", "type": "object"})"));
  const std::string titled = "# yaml-language-server: $schema=http://schemas.test/titled.json\n"
                             "a: 1\n";
  s.client.notify("textDocument/didOpen", e2e::did_open(kUri, titled));
  // Published once at once and again when the schema download has ended.
  ASSERT_TRUE(s.client.diagnostics(kUri));
  ASSERT_TRUE(s.client.diagnostics(kUri));
  const json lenses = e2e::result_of(s.client, 1, "textDocument/codeLens", document(kUri));
  EXPECT_EQ(lenses, json::parse(R"([{"range": {"start": {"line": 0, "character": 0},
                                                "end": {"line": 0, "character": 0}},
                                     "command": {"title": "Service", "command": "vscode.open",
                                                 "arguments": ["http://schemas.test/titled.json"]}}])"));

  // A schema that cannot be downloaded: the lens is titled with its URL.
  const std::string other = "file:///work/site/other.yaml";
  s.client.notify("textDocument/didOpen",
                  e2e::did_open(other,
                                "# yaml-language-server: $schema=http://schemas.test/gone.json\n"
                                "a: 1\n"));
  ASSERT_TRUE(s.client.diagnostics(other));
  const json untitled = e2e::result_of(s.client, 2, "textDocument/codeLens", document(other));
  ASSERT_TRUE(untitled.is_array());
  EXPECT_EQ(untitled[0]["command"]["title"], "http://schemas.test/gone.json");

  // No association: null.
  const std::string plain = "file:///work/site/plain.yaml";
  s.client.notify("textDocument/didOpen", e2e::did_open(plain, "a: 1\n"));
  ASSERT_TRUE(s.client.diagnostics(plain));
  EXPECT_EQ(e2e::result_of(s.client, 3, "textDocument/codeLens", document(plain)), json(nullptr));
}

TEST(Decorators, ProvidersAreAnnounced) {
  TestClient client(KAVEX_YAML_BINARY);
  const json capabilities = client.handshake()["result"]["capabilities"];
  EXPECT_EQ(capabilities["documentLinkProvider"], json::parse(R"({"resolveProvider": false})"));
  EXPECT_EQ(capabilities["colorProvider"], true);
  EXPECT_EQ(capabilities["codeLensProvider"], json::parse(R"({"resolveProvider": false})"));
}

} // namespace
