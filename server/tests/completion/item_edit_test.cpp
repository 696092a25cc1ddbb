// What accepting an item does to the text ("^" marks the cursor): each item's label and the text
// its edit leaves, with ": " typed after a key item as the user goes on. The rows hold places
// where an item once left a text that did not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "completion/complete.hpp"
#include "completion_fixture.hpp"

namespace {

using Lines = std::vector<std::string>;

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// One line per item, sorted: "<label> => <the text once the item is accepted>". As an editor
// does, each further line of the edit's text takes the blanks that open the line up to where
// the edit starts (snippet placeholders are left as they are).
Lines accepted(std::string_view marked, std::string_view schema_json = "") {
  const auto schema = completion_test::compile(schema_json);
  const auto text = completion_test::strip_cursor(marked).first;
  Lines out;
  for (const auto& item : completion_test::complete(marked, schema.get())) {
    if (!item.text_edit) {
      out.push_back(item.label + " => no edit");
      continue;
    }
    const auto& edit = *item.text_edit;
    auto indent_end = text.rfind('\n', edit.range.start == 0 ? 0 : edit.range.start - 1);
    indent_end = indent_end == std::string::npos || edit.range.start == 0 ? 0 : indent_end + 1;
    const auto line_start = indent_end;
    while (indent_end < edit.range.start && (text[indent_end] == ' ' || text[indent_end] == '\t'))
      ++indent_end;
    const std::string indentation = text.substr(line_start, indent_end - line_start);
    std::string edited = text.substr(0, edit.range.start);
    for (const char c : edit.new_text) {
      edited += c;
      if (c == '\n')
        edited += indentation;
    }
    const std::string rest = text.substr(edit.range.end);
    const auto next = rest.find_first_not_of(" \t");
    if (item.kind == completion::CompletionItemKind::Field &&
        (next == std::string::npos || rest[next] != ':'))
      edited += ": ";
    edited += rest;
    out.push_back(item.label + " => " + escaped(edited));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ItemEdits, PlacesThatTakeNoItem) {
  const char* rows[] = {
      // Before a sequence's dash: a key there would stand in front of "- ".
      "^- ?\n- a: 1",
      "^- .:",
      "^- a: 1\n- b: 2",
      // At the start of a flow collection, outside it.
      "IA:\t! ^[::  ]",
      // Inside a value of several lines: no edit on one line replaces it.
      ": 2\r^\r   ,  \n",
      ": +\r^ >",
      "a: x\nb: |\n  li^ne\n",
      // After the ":" of a key whose value starts on a line below.
      "a: x\nb:^\n  c: 1\n",
      // After the ":" that opens the next key, below a "?" with nothing written: that entry's
      // empty value stands where the next key starts, and the ":" is no indicator of it.
      ": r\n?\n:^]--:\n",
      // Inside other text on the line.
      "x:\n  a: 1 ^ # c\n  b: 2\n",
  };
  for (const char* marked : rows)
    EXPECT_EQ(accepted(marked), Lines{}) << marked;
}

TEST(ItemEdits, KeysAndValuesAreWrittenToReadBackAsThemselves) {
  struct Row {
    const char* marked;
    const char* schema;
    Lines expected;
  };
  const Row rows[] = {
      // An empty key (written as nothing) is no label.
      {"- ? \n- ^", "", {}},
      // ": " inside a key, a text that is a boolean, an empty name: quoted.
      {"x: 1\n^",
       R"({"properties": {"a: b": {}, "true": {}, "": {}, "plain": {}}})",
       {"\"\" => x: 1\\n\"\": ", "\"a: b\" => x: 1\\n\"a: b\": ", "plain => x: 1\\nplain: ",
        "\"true\" => x: 1\\n\"true\": "}},
      // A value of several lines is one quoted line; a quoted number stays a string, a plain
      // one a number.
      {"- v: \"a\\nb\"\n- v: '1'\n- v: 2\n- v: ^",
       "",
       {"\"a\\nb\" => - v: \"a\\nb\"\\n- v: '1'\\n- v: 2\\n- v: \"a\\nb\"",
        "\"1\" => - v: \"a\\nb\"\\n- v: '1'\\n- v: 2\\n- v: \"1\"",
        "2 => - v: \"a\\nb\"\\n- v: '1'\\n- v: 2\\n- v: 2"}},
      // Enum strings that would read as something else.
      {"v: ^",
       R"({"properties": {"v": {"enum": ["null", "a, b", "# c", 3]}}})",
       {"\"null\" => v: \"null\"", "\"a, b\" => v: \"a, b\"", "\"# c\" => v: \"# c\"",
        "3 => v: 3"}},
  };
  for (const auto& row : rows) {
    auto expected = row.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(accepted(row.marked, row.schema), expected) << row.marked;
  }
}

TEST(ItemEdits, TheEditCoversWhatTheItemReplaces) {
  struct Row {
    const char* marked;
    const char* schema;
    Lines expected;
  };
  const char* kinds = R"({"properties": {"kind": {"enum": ["Deployment"]}, "name": {}}})";
  const Row rows[] = {
      // Right after ":" the value gets a blank of its own.
      {": I\t\n:^", "", {"I => : I\\t\\n: I"}},
      {"kind:^", kinds, {"Deployment => kind: Deployment"}},
      // The whole value or key under the cursor, quotes included, wherever the cursor stands.
      {"kind: 'De^p' # c", kinds, {"Deployment => kind: Deployment # c"}},
      {"na^me2: 1", kinds, {"kind => kind: 1", "name => name: 1"}},
      {"- na^",
       R"({"items": {"properties": {"kind": {}, "name": {}}}})",
       {"kind => - kind: ", "name => - name: "}},
      // A blank line right of a mapping's keys: the key lands at their column.
      {"a: 1\n   ^\nb: 2", R"({"properties": {"c": {}}})", {"c => a: 1\\nc: \\nb: 2"}},
      // A blank line of a sequence: the key opens a new item at the dashes' column.
      {"s:\n  - a: 1\n    b: 2\n    ^\n", "", {}},
      {"s:\n  - a: 1\n  ^\n  - b: 2\n",
       "",
       {"a => s:\\n  - a: 1\\n  - a: \\n  - b: 2\\n",
        "b => s:\\n  - a: 1\\n  - b: \\n  - b: 2\\n"}},
      // An item of a flow sequence becomes a single pair's key only where it shares its line with
      // its tag (the key after a tag on an earlier line left a text that did not load).
      {"[!t na^]",
       R"({"items": {"properties": {"kind": {}, "name": {}}}})",
       {"kind => [!t kind: ]", "name => [!t name: ]"}},
      {"[!t\n  na^]", R"({"items": {"properties": {"kind": {}, "name": {}}}})", {}},
      // Between the tokens of a flow collection, comments do not count: a "[" or "," in one is
      // no token to follow (the item once landed after an entry with no "," between).
      {"[{a: 1}, b\n  # [ ,\n^]", "", {}},
      {"[{a: 1}, # [ x\n  ^\n]", "", {"a => [{a: 1}, # [ x\\n  a: \\n]"}},
      {"['#', {a: 1}, b # ,\n^]", "", {}},
      // A key of a flow mapping (keys on the cursor's line do not count as present).
      {"{a: 1, c^}",
       R"({"properties": {"c": {}, "d": {}}})",
       {"a => {a: 1, a: }", "d => {a: 1, d: }"}},
  };
  for (const auto& row : rows) {
    auto expected = row.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(accepted(row.marked, row.schema), expected) << row.marked;
  }
}

TEST(ItemEdits, TheKeysOfASnippetStandWhereItsFirstKeyLands) {
  const char* schema = R"({"items": {"required": ["a", "b"], "properties": {"a": {}, "b": {}}}})";
  const auto got = completion_test::complete("x:\n  - ^", nullptr);
  EXPECT_TRUE(got.empty());
  const auto schema_ptr =
      completion_test::compile(R"({"properties": {"x": )" + std::string(schema) + "}}");
  for (const auto& item : completion_test::complete("x:\n  - ^", schema_ptr.get())) {
    if (item.kind != completion::CompletionItemKind::Snippet)
      continue;
    ASSERT_TRUE(item.text_edit);
    // The editor indents the second line by the line's two blanks; two more reach the "a".
    EXPECT_EQ(item.text_edit->new_text, "a: ${1:}\n  b: ${2:}");
  }
  EXPECT_EQ(accepted("x:\n  - a: 1\n  ^", R"({"properties": {"x": )" + std::string(schema) + "}}"),
            (Lines{"(all required) => x:\\n  - a: 1\\n  - a: ${1:}\\n    b: ${2:}",
                   "a => x:\\n  - a: 1\\n  - a: ", "b => x:\\n  - a: 1\\n  - b: "}));
}

} // namespace
