// Formatting over the real process: one whole-document edit whose end is the text's end in the
// editor's terms, null whenever there is nothing to do, range formatting that touches only the
// lines around the requested ones, and the line ending of an `.editorconfig`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lsp_test_client.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::json;
using e2e::TestClient;

constexpr const char* kUri = "file:///w/format.yaml";

json formatting_params(const std::string& uri, int tab_size = 2) {
  return {{"textDocument", {{"uri", uri}}},
          {"options", {{"tabSize", tab_size}, {"insertSpaces", true}}}};
}

json range_params(const std::string& uri, int first, int last) {
  json p = formatting_params(uri);
  p["range"] = {{"start", {{"line", first}, {"character", 0}}},
                {"end", {{"line", last}, {"character", 3}}}};
  return p;
}

/// The result of request `id`, which must be answered without an error.
json result_of(TestClient& c, int id) {
  auto answer = c.response(id);
  EXPECT_TRUE(answer) << "no answer to " << id;
  if (!answer)
    return json();
  EXPECT_FALSE(answer->contains("error")) << answer->dump();
  return (*answer)["result"];
}

json position(int line, int character) { return {{"line", line}, {"character", character}}; }

/// The text split into its lines at "\n", "\r\n" and "\r", as an editor counts them.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      out.emplace_back();
    } else {
      out.back() += text[i];
    }
  }
  return out;
}

/// A whole-line edit (both ends at character 0, or the end at the text's end) applied to `text`.
std::string apply_lines(const std::string& text, const json& edit) {
  const auto lines = lines_of(text);
  const std::size_t first = edit["range"]["start"]["line"];
  const std::size_t end = edit["range"]["end"]["line"];
  EXPECT_EQ(edit["range"]["start"]["character"], 0);
  std::string out;
  for (std::size_t i = 0; i < first; ++i)
    out += lines[i] + "\n";
  out += edit["newText"].get<std::string>();
  for (std::size_t i = end; i < lines.size(); ++i)
    out += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  return out;
}

TEST(Formatting, OneWholeDocumentEditEndingAtTheTextsEnd) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  struct Row {
    const char* name;
    std::string text;
    std::string formatted;
    json end;
  };
  const Row rows[] = {
      {"final line break", "a:    1\nb:\n    - x\n", "a: 1\nb:\n  - x\n", position(3, 0)},
      {"no final line break", "a:    1\nb:   2", "a: 1\nb: 2\n", position(1, 6)},
      // The last line holds two-byte characters: its end is counted in characters.
      {"non-ASCII last line", "a:    1\nb:  \xc3\xa9\xc3\xa9", "a: 1\nb: \xc3\xa9\xc3\xa9\n",
       position(1, 6)},
      // Lines broken by a lone CR count as lines.
      {"CR-only text", "a:    1\rb:   2\r", "a: 1\nb: 2\n", position(2, 0)},
  };
  int id = 10;
  for (const auto& row : rows) {
    if (id == 10)
      c.notify("textDocument/didOpen", e2e::did_open(kUri, row.text));
    else
      c.notify("textDocument/didChange", e2e::did_change(kUri, {row.text}));
    c.request(++id, "textDocument/formatting", formatting_params(kUri));
    const json result = result_of(c, id);
    ASSERT_TRUE(result.is_array()) << row.name << ": " << result.dump();
    ASSERT_EQ(result.size(), 1U) << row.name;
    EXPECT_EQ(result[0]["range"]["start"], position(0, 0)) << row.name;
    EXPECT_EQ(result[0]["range"]["end"], row.end) << row.name;
    EXPECT_EQ(result[0]["newText"], row.formatted) << row.name;
  }
}

TEST(Formatting, NullWhenThereIsNothingToDo) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.request(1, "textDocument/formatting", formatting_params("file:///w/not-open.yaml"));
  EXPECT_TRUE(result_of(c, 1).is_null()) << "a document that is not open";

  const std::string formatted = "a: 1\nb:\n  - x\n";
  c.notify("textDocument/didOpen", e2e::did_open(kUri, formatted));
  c.request(2, "textDocument/formatting", formatting_params(kUri));
  EXPECT_TRUE(result_of(c, 2).is_null()) << "formatted text";
  c.request(3, "textDocument/rangeFormatting", range_params(kUri, 0, 2));
  EXPECT_TRUE(result_of(c, 3).is_null()) << "formatted lines";

  c.notify("textDocument/didChange", e2e::did_change(kUri, {"a:    [1\nb:    2\n"}));
  c.request(4, "textDocument/formatting", formatting_params(kUri));
  EXPECT_TRUE(result_of(c, 4).is_null()) << "syntax error";
  c.request(5, "textDocument/rangeFormatting", range_params(kUri, 1, 1));
  EXPECT_TRUE(result_of(c, 5).is_null()) << "syntax error, range";

  TestClient off(KAVEX_YAML_BINARY);
  off.handshake(json{{"formatEnable", false}});
  off.notify("textDocument/didOpen", e2e::did_open(kUri, "a:    1\n"));
  off.request(1, "textDocument/formatting", formatting_params(kUri));
  EXPECT_TRUE(result_of(off, 1).is_null()) << "formatEnable off";
  off.request(2, "textDocument/rangeFormatting", range_params(kUri, 0, 0));
  EXPECT_TRUE(result_of(off, 2).is_null()) << "formatEnable off, range";
}

TEST(Formatting, RangeAfterABrokenFlowCollectionLeavesEveryOtherLineIntact) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake(json{{"formatPrintWidth", 20}});
  // Formatting breaks the flow sequence over five lines, so equal line numbers no longer name
  // the same lines before and after.
  const std::string text = "a: [aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\nb:    1\nc:    2\nd:    3\n";
  c.notify("textDocument/didOpen", e2e::did_open(kUri, text));
  struct Row {
    int first, last;
    std::string expected;
  };
  const Row rows[] = {
      {2, 2, "a: [aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\nb:    1\nc: 2\nd:    3\n"},
      {1, 2, "a: [aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\nb: 1\nc: 2\nd:    3\n"},
      {3, 3, "a: [aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\nb:    1\nc:    2\nd: 3\n"},
      // The sequence is broken over lines of its own (its layout is the formatter's tables'
      // business); the lines after it stay as they were.
      {0, 0, ""},
  };
  int id = 0;
  for (const auto& row : rows) {
    c.request(++id, "textDocument/rangeFormatting", range_params(kUri, row.first, row.last));
    const json result = result_of(c, id);
    ASSERT_TRUE(result.is_array()) << row.first << ": " << result.dump();
    ASSERT_EQ(result.size(), 1U);
    const std::string applied = apply_lines(text, result[0]);
    if (!row.expected.empty()) {
      EXPECT_EQ(applied, row.expected) << "lines " << row.first << "..." << row.last;
      continue;
    }
    EXPECT_EQ(result[0]["range"]["start"], position(0, 0));
    EXPECT_EQ(result[0]["range"]["end"], position(1, 0));
    EXPECT_TRUE(applied.starts_with("a: [\n")) << applied;
    EXPECT_TRUE(applied.ends_with("]\nb:    1\nc:    2\nd:    3\n")) << applied;
    EXPECT_NE(applied.find("bbbbbbbbbb,\n"), std::string::npos) << applied;
  }
}

// Range formatting keeps the lines in their context: the second item of a sequence at its key's
// column is formatted already there; entries indented by 8 stay under their key.
TEST(Formatting, RangeLinesKeepTheIndentationOfTheirContext) {
  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  const std::string items =
      "spec:\n  containers:\n  - name: a\n    image: x\n  - name: b\n    image: y\n";
  c.notify("textDocument/didOpen", e2e::did_open(kUri, items));
  c.request(1, "textDocument/rangeFormatting", range_params(kUri, 4, 5));
  EXPECT_TRUE(result_of(c, 1).is_null()) << result_of(c, 1).dump();

  const std::string deep = "outer:\n    inner:\n        a:    1\n        b:   [x,   y]\n";
  c.notify("textDocument/didChange", e2e::did_change(kUri, {deep}));
  c.request(2, "textDocument/rangeFormatting", range_params(kUri, 2, 3));
  const json result = result_of(c, 2);
  ASSERT_TRUE(result.is_array()) << result.dump();
  ASSERT_EQ(result.size(), 1U);
  EXPECT_EQ(apply_lines(deep, result[0]), "outer:\n    inner:\n        a: 1\n        b: [x, y]\n");
}

TEST(Formatting, EditorConfigLineEnding) {
  std::string pattern = (fs::temp_directory_path() / "kavex-e2e-format-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::ofstream(folder / ".editorconfig", std::ios::binary)
      << "root = true\n[*]\nend_of_line = crlf\n";
  const std::string uri = "file://" + (folder / "doc.yaml").string();

  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didOpen", e2e::did_open(uri, "a:    1\nb:    2\n"));
  c.request(1, "textDocument/formatting", formatting_params(uri));
  const json result = result_of(c, 1);
  ASSERT_TRUE(result.is_array()) << result.dump();
  EXPECT_EQ(result[0]["newText"], "a: 1\r\nb: 2\r\n");
  EXPECT_EQ(result[0]["range"]["end"], position(2, 0));

  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// Nested `.editorconfig` files: the closer one adds to the one above, a `[*.yml]` section reaches
// only `.yml` files, a changed file is read again after its watched-file notification, and
// `formatRespectEditorconfig` false leaves them all out.
TEST(Formatting, EditorConfigFromNestedFoldersWatchedAndSwitchedOff) {
  std::string pattern = (fs::temp_directory_path() / "kavex-e2e-editorconfig-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "sub");
  std::ofstream(root / ".editorconfig", std::ios::binary)
      << "root = true\n[*]\nmax_line_length = 20\n[*.yml]\nend_of_line = crlf\n";
  std::ofstream(root / "sub" / ".editorconfig", std::ios::binary)
      << "[*]\ninsert_final_newline = false\n";
  const std::string yaml_uri = "file://" + (root / "sub" / "doc.yaml").string();
  const std::string yml_uri = "file://" + (root / "sub" / "doc.yml").string();
  // 25 bytes in flow style: broken under width 20, kept on one line under 80.
  const std::string text = "k: [aaaa, bbbb, cccc, dd]\n";

  TestClient c(KAVEX_YAML_BINARY);
  c.handshake();
  c.notify("textDocument/didOpen", e2e::did_open(yaml_uri, text));
  c.notify("textDocument/didOpen", e2e::did_open(yml_uri, text));
  auto formatted = [&](int id, const std::string& uri) {
    c.request(id, "textDocument/formatting", formatting_params(uri));
    const json result = result_of(c, id);
    return result.is_array() ? result[0]["newText"].get<std::string>() : std::string("<null>");
  };
  // Broken over lines (their indentation is the formatter's tables' business), no final
  // newline; "\n" for the ".yaml" file, "\r\n" for the ".yml" one.
  const std::string broken = formatted(1, yaml_uri);
  EXPECT_TRUE(broken.starts_with("k: [\n")) << broken;
  EXPECT_TRUE(broken.ends_with("\n]") || broken.ends_with(" ]")) << broken;
  EXPECT_NE(broken.find("aaaa,\n"), std::string::npos) << broken;
  EXPECT_EQ(broken.find('\r'), std::string::npos) << broken;
  std::string crlf = broken;
  for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
    crlf.replace(at, 1, "\r\n");
  EXPECT_EQ(formatted(2, yml_uri), crlf);

  // The width goes; the server reads the files again once told that one changed.
  std::ofstream(root / ".editorconfig", std::ios::binary | std::ios::trunc)
      << "root = true\n[*]\nmax_line_length = 80\n";
  c.notify("workspace/didChangeWatchedFiles",
           {{"changes", {{{"uri", "file://" + (root / ".editorconfig").string()}, {"type", 2}}}}});
  EXPECT_EQ(formatted(3, yaml_uri), "k: [aaaa, bbbb, cccc, dd]");

  json settings = TestClient::offline_options();
  settings["formatRespectEditorconfig"] = false;
  c.notify("workspace/didChangeConfiguration", {{"settings", settings}});
  EXPECT_EQ(formatted(4, yaml_uri), "<null>"); // the final newline is back, nothing to change

  std::error_code ignored;
  fs::remove_all(root, ignored);
}

} // namespace
