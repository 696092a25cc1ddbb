// The indentation Enter gives the new line. Each row is a text with "^" where the cursor stands
// after Enter (on the new line, after whatever indentation the editor put there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/on_type/on_type_formatting.hpp"
#include "yaml_parser/loader.hpp"

namespace {

using editing::on_type_formatting::format_on_type;
using editing::on_type_formatting::LineEdit;

struct Cursor {
  std::string text;
  std::uint32_t line = 0;
  std::uint32_t character = 0;
};

// Strips the "^" and gives its line and character (ASCII rows only).
Cursor at_caret(std::string annotated) {
  Cursor out;
  auto caret = annotated.find('^');
  for (std::size_t i = 0; i < caret; ++i) {
    if (annotated[i] == '\n') {
      ++out.line;
      out.character = 0;
    } else {
      ++out.character;
    }
  }
  annotated.erase(caret, 1);
  out.text = std::move(annotated);
  return out;
}

// The spaces the new line gets, or "<none>" for no edit.
std::string indent_after_enter(const std::string& annotated, std::uint32_t tab_size) {
  auto cursor = at_caret(annotated);
  auto loaded = yaml_parser::loader::load(cursor.text);
  std::vector<yaml_parser::Document> documents;
  if (loaded)
    documents = std::move(*loaded);
  auto edits = format_on_type(documents, cursor.line, cursor.character, "\n", tab_size);
  if (edits.empty())
    return "<none>";
  EXPECT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].line, cursor.line);
  EXPECT_EQ(edits[0].end_character, cursor.character);
  return "[" + edits[0].new_text + "]";
}

TEST(OnTypeFormatting, IndentsTheNewLineFromTheStructureAbove) {
  struct Row {
    const char* text;
    std::uint32_t tab_size;
    const char* indent;
  } rows[] = {
      // A key whose value starts on a later line: one unit deeper than the key.
      {"parent:\n^\n  a: 1\n", 4, "[    ]"},
      {"parent:\n  ^\n  a: 1\n", 2, "[  ]"},
      // A block scalar value on the key's line: its content goes one unit deeper.
      {"key: |\n^\n  text\n", 2, "[  ]"},
      {"  key: >-\n^\n    text\n", 2, "[    ]"},
      // A value on the key's line: the next key at the key's column; what the editor put there
      // goes.
      {"a: 1\n    ^\n", 2, "[]"},
      {"outer:\n  a: 1\n^\n", 2, "[  ]"},
      // After a block sequence item: the sequence's column.
      {"list:\n  - item\n^\n", 2, "[  ]"},
      {"- a\n- b\n  ^\n", 2, "[]"},
      // A blank line inside a nested block: between a key and its later value.
      {"a:\n  b:\n\n^\n    c: 1\n", 2, "[    ]"},
      // Tab size 0 counts as 2; a huge one is capped.
      {"parent:\n^\n  a: 1\n", 0, "[  ]"},
      {"parent:\n^\n  a: 1\n", 4000000000u, "[                ]"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(indent_after_enter(row.text, row.tab_size), row.indent) << row.text;
}

TEST(OnTypeFormatting, LeavesTheLineAloneWhenNothingAnswers) {
  // A text that does not load (frequent while typing), no node on the line above, the first
  // line, another character than Enter.
  EXPECT_EQ(indent_after_enter("a: [1,\n  ^\n", 2), "<none>");
  EXPECT_EQ(indent_after_enter("# only a comment\n  ^\n", 2), "<none>");
  EXPECT_EQ(indent_after_enter("^a: 1\n", 2), "<none>");
  auto loaded = yaml_parser::loader::load("a: 1\n\n");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(format_on_type(*loaded, 1, 0, "a", 2).empty());
  EXPECT_TRUE(format_on_type(*loaded, 1, 0, "\r\n", 2).empty());
}

TEST(OnTypeFormatting, LaterDocumentsAnswerForTheirLines) {
  EXPECT_EQ(indent_after_enter("a: 1\n---\nb:\n^\n  c: 1\n", 2), "[  ]");
}

} // namespace
