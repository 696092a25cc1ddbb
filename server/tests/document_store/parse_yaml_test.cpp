// How a load failure reaches the editor: one diagnostic, its code from the error's kind, its
// range from the error's position to the end of that line.
#include <gtest/gtest.h>

#include <string>

#include "document_store/parse_yaml.hpp"

namespace {

using lsp_types::Position;

TEST(ParseYaml, TextsWithoutDocumentsGiveNeitherDocumentsNorDiagnostics) {
  for (const char* text : {"", "# only a comment\n\n", "...\n", "..."}) {
    auto r = document_store::parse_yaml(text);
    EXPECT_TRUE(r.documents.empty()) << text;
    EXPECT_TRUE(r.diagnostics.empty()) << text;
  }
  auto r = document_store::parse_yaml("---");
  ASSERT_EQ(r.documents.size(), 1u);
  EXPECT_TRUE(r.diagnostics.empty());
}

TEST(ParseYaml, FailureBecomesOneDiagnostic) {
  struct Row {
    std::string text;
    const char* code;
    Position start;
    std::string message_start;
  };
  const Row rows[] = {
      {"a: [1, 2\n", "yamlSyntax", {}, ""},
      {"key: a\x01b\n", "invalidCharacter", {0, 6}, ""},
      {"good: 1\n---\nbad: [\n", "yamlSyntax", {}, ""},
      {std::string(257, '[') + std::string(257, ']'),
       "yamlSyntax",
       {0, 256},
       "nesting depth limit exceeded at Pos { byte_offset: 256, line: 1, column: 256 } (max: 256)"},
  };
  for (const auto& row : rows) {
    auto r = document_store::parse_yaml(row.text);
    EXPECT_TRUE(r.documents.empty()) << row.text;
    ASSERT_EQ(r.diagnostics.size(), 1u) << row.text;
    const auto& d = r.diagnostics[0];
    EXPECT_EQ(d.code_text(), row.code) << row.text;
    EXPECT_EQ(d.severity, lsp_types::DiagnosticSeverity::Error);
    EXPECT_EQ(d.source, "kavex-yaml");
    EXPECT_FALSE(d.tags);
    EXPECT_EQ(d.range.end.line, d.range.start.line);
    EXPECT_GE(d.range.end.character, d.range.start.character);
    if (row.start != Position{}) {
      EXPECT_EQ(d.range.start, row.start) << row.text;
    }
    if (!row.message_start.empty()) {
      EXPECT_EQ(d.message, row.message_start);
    }
  }
  // The error in the second document is placed there, and the first document is lost too.
  auto r = document_store::parse_yaml("good: 1\n---\nbad: [\n");
  EXPECT_GE(r.diagnostics[0].range.start.line, 2u);
}

TEST(ParseYaml, NestingLimitIsTheServersOwn) {
  auto at_limit = std::string(256, '[') + std::string(256, ']');
  EXPECT_EQ(document_store::parse_yaml(at_limit).documents.size(), 1u);
}

TEST(ParseYaml, UndefinedAliasLoads) {
  auto r = document_store::parse_yaml("a: *nowhere\n");
  EXPECT_EQ(r.documents.size(), 1u);
  EXPECT_TRUE(r.diagnostics.empty());
}

// The error's range ends where its line ends, whatever ends the line (and at the text's end for
// the last line): an editor must never get a column past the line.
TEST(ParseYaml, ErrorRangeEndsAtTheEndOfItsLine) {
  struct Row {
    const char* text;
    lsp_types::Position end;
  };
  for (const auto& row : {Row{"a: 1\nb: ]] x\nc: 3\n", {1, 7}}, Row{"a: 1\r\nb: ]] x\r\n", {1, 7}},
                          Row{"a: 1\rb: ]] x\rc: 3", {1, 7}}, Row{"a: 1\nb: ]] x", {1, 7}}}) {
    auto r = document_store::parse_yaml(row.text);
    ASSERT_EQ(r.diagnostics.size(), 1u) << row.text;
    EXPECT_EQ(r.diagnostics[0].range.start.line, row.end.line) << row.text;
    EXPECT_EQ(r.diagnostics[0].range.end, row.end) << row.text;
  }
}

} // namespace
