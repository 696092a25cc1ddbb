// One node laid out on its own, the text a code action puts in place of the node's span: no
// line break at the end, later lines shifted by the node's column, tags that need no directive.
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/same_data.hpp"

#include "yaml_parser/loader.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace editing::formatter {
namespace {

using yaml_parser::Node;

/// The node reached from the first document's root by following mapping keys (by scalar value).
const Node* find(const Node& root, const std::vector<std::string>& path) {
  const Node* n = &root;
  for (const auto& key : path) {
    const auto* m = n->get<Node::Mapping>();
    if (m == nullptr)
      return nullptr;
    const Node* next = nullptr;
    for (const auto& [k, v] : m->entries) {
      const auto* s = k.get<Node::Scalar>();
      if (s != nullptr && s->value.view() == key)
        next = &v;
    }
    if (next == nullptr)
      return nullptr;
    n = next;
  }
  return n;
}

struct Case {
  const char* name;
  std::string input;
  std::vector<std::string> path; ///< keys from the root to the node
  unsigned column;
  std::function<void(YamlFormatOptions&)> options;
  std::string expected;
};

void none(YamlFormatOptions&) {}

TEST(FormatSubtree, NodeAloneShiftedByItsColumn) {
  const std::vector<Case> cases = {
      {"mapping at column 4", "a: 1\nb: 2\n", {}, 4, none, "a: 1\n    b: 2"},
      {"mapping at column 0", "a: 1\nb: 2\n", {}, 0, none, "a: 1\nb: 2"},
      {"flow mapping stays flow",
       "{a: 1, b: 2}",
       {},
       0,
       [](auto& o) { o.enforce_block_style = false; },
       "{ a: 1, b: 2 }"},
      {"nested sequence keeps its own indentation",
       "root:\n  list:\n  - x\n  - y\n",
       {"root"},
       2,
       none,
       "list:\n    - x\n    - y"},
      {"indent width from the options",
       "root:\n  a:\n    b: 1\n",
       {"root"},
       2,
       [](auto& o) { o.indent_width = 4; },
       "a:\n      b: 1"},
      {"no final line break whatever the options",
       "k: |\n  x\n",
       {"k"},
       0,
       [](auto& o) { o.insert_final_newline = true; },
       "|\n  x"},
      {"no final line break without it either",
       "k: |\n  x\n",
       {"k"},
       0,
       [](auto& o) { o.insert_final_newline = false; },
       "|\n  x"},
      // Its final line breaks would be lost with the text's end: the value is written quoted.
      {"keep chomping at the end", "k: |+\n  x\n\n", {"k"}, 0, none, "\"x\\n\\n\""},
      {"keep chomping last in a mapping",
       "m:\n  a: |+\n    x\n\n",
       {"m"},
       2,
       none,
       "a: \"x\\n\\n\""},
      // "|2" counts from the parent's indentation, which the node alone does not know.
      {"indentation indicator at column 0", "k: |2\n   x\n", {"k"}, 0, none, "|2\n   x"},
      {"indentation indicator at a column", "k: |2\n   x\n", {"k"}, 3, none, "\" x\\n\""},
      {"clip chomping stays a block", "k: |\n  x\n", {"k"}, 0, none, "|\n  x"},
      // An empty line stays empty: the column's spaces would end it in a blank.
      {"empty lines stay empty", "k: |\n  a\n\n  b\n", {"k"}, 2, none, "|\n    a\n\n    b"},
      {"empty lines before the first line of a block",
       "k: |\n\n  a\n\n\n  b\nn: 1\n",
       {"k"},
       4,
       none,
       "|\n\n      a\n\n\n      b"},
      // No line ends in a blank after an empty value, an empty item or a nested item's dash.
      {"empty values and items",
       "m:\n  a:\n  b:\n  - \n  - - x\n",
       {"m"},
       2,
       none,
       "a:\n  b:\n    -\n    -\n      - x"},
      {"line ending option ignored",
       "a: 1\nb: 2\n",
       {},
       0,
       [](auto& o) { o.line_ending = LineEnding::CrLf; },
       "a: 1\nb: 2"},
      {"duplicate keys kept",
       "a: 1\na: 2\n",
       {},
       0,
       [](auto& o) { o.remove_duplicate_keys = true; },
       "a: 1\na: 2"},
      {"scalar", "k: 'x'\n", {"k"}, 8, none, "x"},
      {"quotes kept where needed", "k: '0x1F'\n", {"k"}, 0, none, "'0x1F'"},
      {"core tag written short", "k: !!str 123\n", {"k"}, 0, none, "!!str 123"},
      {"tag through a handle written verbatim",
       "%TAG !e! tag:example.com,2000:\n---\nk: !e!x 1\n",
       {"k"},
       0,
       none,
       "!<tag:example.com,2000:x> 1"},
      {"local tag as written", "k: !thing 1\n", {"k"}, 0, none, "!thing 1"},
      // A shorthand's suffix is URI-decoded when read: a tag whose text holds "%"
      // stays verbatim, where it means itself.
      {"core tag with a percent sign written verbatim",
       "!<tag:yaml.org,2002:seqQ0%02:str> farb\n",
       {},
       0,
       none,
       "!<tag:yaml.org,2002:seqQ0%02:str> farb"},
      {"tagged mapping whose first key is an alias",
       "k: !t {*a : x}\n",
       {"k"},
       0,
       [](auto& o) { o.enforce_block_style = true; },
       "!t\n*a : x"},
      {"local tag with a number sign stays short", "k: [!#x, b]\n", {"k"}, 0, none, "[!#x, b]"},
      // A verbatim tag ends at its '>': the "," after an empty node follows it directly.
      {"verbatim tag on an empty flow item",
       "k: [!<!a%25> , b]\n",
       {"k"},
       0,
       none,
       "[!<!a%25>, b]"},
      {"verbatim tag on an empty flow key alone",
       "k: {!<az> , b: 1}\n",
       {"k"},
       0,
       none,
       "{ !<az>, b: 1 }"},
      {"verbatim tag on an empty flow key",
       "k: {!<!a%25> : b}\n",
       {"k"},
       0,
       none,
       "{ !<!a%25> : b }"},
      {"verbatim tag on an empty block key", "!<!a%25> : b\n", {}, 0, none, "? !<!a%25>\n: b"},
      {"local tag with a percent sign written verbatim",
       "k: !<!a%41> 1\n",
       {"k"},
       0,
       none,
       "!<!a%41> 1"},
      {"anchored mapping", "k: &a\n  x: 1\n", {"k"}, 2, none, "&a\n  x: 1"},
      {"DEL escaped",
       "&k !!str \"f\x7Fo\": x\n",
       {},
       0,
       [](auto& o) { o.indent_width = 4; },
       "&k !!str \"f\\x7Fo\": x"},
  };
  for (const auto& c : cases) {
    auto loaded = yaml_parser::loader::load(c.input);
    ASSERT_TRUE(loaded.has_value()) << c.name;
    ASSERT_FALSE(loaded->empty()) << c.name;
    const Node* node = find((*loaded)[0].root, c.path);
    ASSERT_NE(node, nullptr) << c.name;
    YamlFormatOptions options;
    c.options(options);
    EXPECT_EQ(format_subtree(*node, options, c.column), c.expected) << c.name;
  }
}

// A root written alone loads back to the data it was loaded as: inputs where a naive layout
// writes text that does not load or loads differently.
TEST(FormatSubtree, RootLoadsBackToItsData) {
  struct Row {
    const char* name;
    std::string input;
  };
  std::string long_key = "[{[";
  for (int i = 0; i < 60; ++i)
    long_key += "item_" + std::to_string(i) + ", ";
  long_key += "z]: a}]\n";
  const Row rows[] = {
      {"flow collection key too long to lay out over lines", long_key},
      {"DEL, C1 control and U+FFFF in double quotes", "a: \"f\x7Fo\xC2\x90\xEF\xBF\xBF\"\n"},
      {"anchored key after a deeper empty anchored value", "a:\n  k: &n1\n&k1 b: 1\n"},
      {"anchored key after a deeper empty anchored item", "a:\n  - x\n  - &n1\n&k1 b: 1\n"},
      {"anchored key after a deeper empty item", "a:\n  - x\n  -\n&k1 b: 1\n"},
      {"anchored key after a sequence", "a:\n  - x\n&k1 b: 1\n"},
      {"anchored key after a sequence under an empty key", "?\n:\n  - d\n? &a a\n"},
      // (the ":" level with its "?": deeper it does not load)
      {"the fuzzer's input",
       "!!str &k0 \"f\x7Fo\":\n  )!str bac:&&a a: )\n\n? in: a\n   \n: &d d\n"},
  };
  for (const auto& row : rows) {
    auto loaded = yaml_parser::loader::load(row.input);
    ASSERT_TRUE(loaded.has_value()) << row.name;
    ASSERT_EQ(loaded->size(), 1u) << row.name;
    for (const bool indent_sequences : {true, false}) {
      YamlFormatOptions options;
      options.indent_width = 4;
      options.yaml_version = YamlVersion::V1_1;
      options.indent_sequences = indent_sequences;
      const std::string alone = format_subtree((*loaded)[0].root, options, 0);
      auto back = yaml_parser::loader::load(alone);
      EXPECT_TRUE(back.has_value() && same_data(*loaded, *back)) << row.name << "\n" << alone;
    }
  }
}

TEST(FormatSubtree, EmptyScalarGivesEmptyText) {
  auto loaded = yaml_parser::loader::load("k:\n");
  ASSERT_TRUE(loaded.has_value());
  const Node* node = find((*loaded)[0].root, {"k"});
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(format_subtree(*node, YamlFormatOptions{}, 4), "");
}

} // namespace
} // namespace editing::formatter
