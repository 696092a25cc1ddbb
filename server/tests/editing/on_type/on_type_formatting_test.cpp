// The indentation Enter gives the new line. Each row is a text with "^" where the cursor stands
// after Enter (on the new line, after whatever indentation the editor put there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/on_type/on_type_formatting.hpp"
#include "yaml_parser/loader.hpp"

namespace {

using editing::on_type_formatting::format_on_type;

struct Cursor {
  std::string text;
  std::uint32_t offset = 0; ///< bytes before the "^"
};

// Strips the "^" and gives its byte offset.
Cursor at_caret(std::string annotated) {
  Cursor out;
  const auto caret = annotated.find('^');
  out.offset = static_cast<std::uint32_t>(caret);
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
  const yaml_parser::LineIndex index(cursor.text);
  auto edits = format_on_type(index, documents, cursor.offset, "\n", tab_size);
  if (edits.empty())
    return "<none>";
  EXPECT_EQ(edits.size(), 1u);
  // From the start of the cursor's line to the cursor.
  const std::size_t line_start = cursor.text.rfind('\n', cursor.offset - 1) + 1;
  EXPECT_EQ(edits[0].span,
            (yaml_parser::Span{static_cast<std::uint32_t>(line_start), cursor.offset}));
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
  const yaml_parser::LineIndex index("a: 1\n\n");
  EXPECT_TRUE(format_on_type(index, *loaded, 5, "a", 2).empty());
  EXPECT_TRUE(format_on_type(index, *loaded, 5, "\r\n", 2).empty());
  // A cursor past the text's end.
  EXPECT_TRUE(format_on_type(index, *loaded, 7, "\n", 2).empty());
}

TEST(OnTypeFormatting, LaterDocumentsAnswerForTheirLines) {
  EXPECT_EQ(indent_after_enter("a: 1\n---\nb:\n^\n  c: 1\n", 2), "[  ]");
}

// The edit replaces what stands before the cursor: only spaces may go. A request whose line holds
// the user's text there (a late request, a cursor moved on) is answered with no edit.
TEST(OnTypeFormatting, ReplacesOnlyBlanksBeforeTheCursor) {
  EXPECT_EQ(indent_after_enter("a: 1\nb: he^llo world\n", 2), "<none>");
  EXPECT_EQ(indent_after_enter("parent:\n  x^\n  a: 1\n", 2), "<none>");
  EXPECT_EQ(indent_after_enter("parent:\n  # c^\n  a: 1\n", 2), "<none>");
  // A tab may be separation inside a flow collection or a scalar's continuation: it stays.
  EXPECT_EQ(indent_after_enter("parent:\n\t^\n  a: 1\n", 2), "<none>");
  EXPECT_EQ(indent_after_enter("a: [x,\n\t^y]\n", 2), "<none>");
  // Text after the cursor stays where it is, outside the edit.
  EXPECT_EQ(indent_after_enter("parent:\n ^a: 1\n", 2), "[  ]");
}

// Inside a sequence item the item's own content decides where the next line goes, as it does at
// the top level: the keys of its mapping, one unit deeper after a key whose value comes later,
// the items of an inner sequence.
TEST(OnTypeFormatting, InsideASequenceItemTheItemDecides) {
  struct Row {
    const char* text;
    const char* indent;
  } rows[] = {
      {"- key:\n^\n", "[    ]"},
      {"items:\n  - key:\n^\n", "[      ]"},
      {"items:\n  - key: v\n^\n", "[    ]"},
      {"items:\n  - name: a\n    image: x\n^\n", "[    ]"},
      {"- - x\n^\n", "[  ]"},
      {"- - - x\n^\n", "[    ]"},
      {"a:\n  - - x\n^\n", "[    ]"},
      // A scalar or a flow collection on the item's line: the next item.
      {"- x\n^\n", "[]"},
      {"- [a, b]\n^\n", "[]"},
      {"- {a: 1}\n^\n", "[]"},
      {"key: {a: 1}\n^\n", "[]"},
      // A flow collection still open: its own column, inside it.
      {"key: [a,\n^\n  b]\n", "[     ]"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(indent_after_enter(row.text, 2), row.indent) << row.text;
}

// The answers above are where the value really goes: typing a key there nests it under the key
// above.
TEST(OnTypeFormatting, TheAnsweredColumnLoadsAsTheValue) {
  for (const char* text : {"items:\n  - key:\n^\n", "- key:\n^\n", "a:\n  - b:\n^\n"}) {
    auto cursor = at_caret(text);
    auto spaces = indent_after_enter(text, 2);
    ASSERT_GE(spaces.size(), 2u) << text;
    std::string typed = cursor.text;
    // The caret stands at its line's start.
    typed.insert(cursor.offset, spaces.substr(1, spaces.size() - 2) + "x: 1");
    auto loaded = yaml_parser::loader::load(typed);
    ASSERT_TRUE(loaded) << typed;
    const yaml_parser::Node* node = &(*loaded)[0].root;
    // Down the last entry or item at each level: "x" must be a key below the last key above.
    int depth = 0;
    while (true) {
      if (const auto* m = node->get<yaml_parser::Node::Mapping>()) {
        node = &m->entries.back().second;
      } else if (const auto* s = node->get<yaml_parser::Node::Sequence>()) {
        node = &s->items.back();
      } else {
        break;
      }
      ++depth;
    }
    const auto* scalar = node->get<yaml_parser::Node::Scalar>();
    ASSERT_NE(scalar, nullptr) << typed;
    EXPECT_EQ(scalar->value.view(), "1") << typed;
    EXPECT_GE(depth, 3) << typed; // x's mapping lies under the key typed before Enter
  }
}

// After a block scalar's header the new line joins the content where the content already
// stands, whatever the tab size says; without content, one unit deeper than the key or item.
TEST(OnTypeFormatting, BlockScalarContentKeepsItsColumn) {
  struct Row {
    const char* text;
    std::uint32_t tab_size;
    const char* indent;
  } rows[] = {
      {"key: |\n^\n  text\n", 4, "[  ]"},
      {"key: >-\n^\n      text\n", 2, "[      ]"},
      {"a:\n  key: |\n^\n      text\n", 2, "[      ]"},
      // An indentation indicator: a more-indented first line does not set the column.
      {"key: |2\n^\n    more\n  text\n", 4, "[  ]"},
      {"- |\n^\n    text\n", 2, "[    ]"},
      {"- |\n^\n", 2, "[  ]"},
      {"key: |\n^\n", 4, "[    ]"},
      {"- key: |\n^\n", 2, "[    ]"},
      // A complex key that is a block scalar, and content less deep than the unit: no space
      // beyond the content's column, which would make a leading empty line too deep to load.
      {"complex4:\n  ? >\n^\n    a\n", 2, "[    ]"},
      {"- |\n^\n block node\n", 2, "[ ]"},
      // After the last content line the new line is a trailing empty line of the value: deeper,
      // its spaces would join the value.
      {"k:\n  ? >\n    a\n^\n", 2, "[    ]"},
      {"k:\n  ? >\n    a\n\n^\n", 2, "[    ]"},
      // Content of spaces and tabs only sets no column: the loader's column is one past the
      // parent's ("? " at 2, "k" at 0), and the line's spaces beyond it are the value's. Spaces
      // past that column on the new line would join the value too.
      {"k:\n  ? >\n    \t\t\n^\n  : x\n", 4, "[   ]"},
      {"k: |\n^\n   \t\n", 2, "[ ]"},
      // A line of spaces and a tab short of the column is an empty line, not the content.
      {"key: |\n^\n \t\n  text\n", 4, "[  ]"},
      // An empty document after it does not hide the scalar that holds the line.
      {"  ? >\n    a\n^\n---", 4, "[    ]"},
      // No content yet under an indentation indicator: its column, no deeper.
      {"literal: |2\n^\n", 4, "[  ]"},
      {"  literal: |1-\n^\n", 4, "[   ]"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(indent_after_enter(row.text, row.tab_size), row.indent) << row.text;
  // Typing at the answered column keeps the block one scalar (at 4 its first line would set
  // the column and "text" would end it: the text no longer loads).
  const std::string spaces = indent_after_enter("key: |\n^\n  text\n", 4);
  auto loaded =
      yaml_parser::loader::load("key: |\n" + spaces.substr(1, spaces.size() - 2) + "new\n  text\n");
  ASSERT_TRUE(loaded);
  const auto& entry = (*loaded)[0].root.get<yaml_parser::Node::Mapping>()->entries.front();
  EXPECT_EQ(entry.second.get<yaml_parser::Node::Scalar>()->value.view(), "new\ntext\n");
}

// After a blank line: the innermost block the cursor stands in, a block whose content lies on
// both sides of the cursor's line; at the end of the text the last block open above it.
TEST(OnTypeFormatting, AfterABlankLineTheEnclosingBlock) {
  struct Row {
    const char* text;
    const char* indent;
  } rows[] = {
      {"a:\n  b: 1\n\n^\n  c: 2\n", "[  ]"},
      {"a:\n  b: 1\n\n^\nc: 2\n", "[]"},
      {"a:\n  b: 1\n\n^\n", "[  ]"},
      {"a:\n  b:\n    c: 1\n\n^\n  d: 2\n", "[  ]"},
      {"a:\n  - x\n\n^\n  - y\n", "[  ]"},
      {"- a\n\n^\n- b\n", "[]"},
      {"a: 1\n\n\n^\nb: 2\n", "[]"},
      // Inside a block scalar's content: its column.
      {"key: |\n  l1\n\n^\n  l2\nb: 1\n", "[  ]"},
      {"a:\n  key: |\n    l1\n\n^\n    l2\nb: 1\n", "[    ]"},
      {"key: |\n  l1\n\n^\n", "[  ]"},
      {"key: |\n  l1\n\n^\nb: 1\n", "[]"},
      // Between a key and its later value: one unit deeper than the key, as before.
      {"a:\n  b:\n\n^\n    c: 1\n", "[    ]"},
      // Before the first node, or after a comment line: nothing to say.
      {"\n^\na: 1\n", "<none>"},
      {"a: 1\n# c\n^\n", "<none>"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(indent_after_enter(row.text, 2), row.indent) << row.text;
}

} // namespace
