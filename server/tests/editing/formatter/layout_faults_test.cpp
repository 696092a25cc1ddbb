// Layout faults found on real files, one table each with the exact input and the exact output
// of `format_yaml` (default options, indent 2, unless a row says otherwise): lines that end in
// a blank, block scalar headers that no longer read back their value, comments that move past
// a node or lose their indentation, a byte-order mark, and layouts that change on a second pass.
// Then the property over the benchmark inputs: no formatted line ends in a blank unless the
// value of the scalar it belongs to does.
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/source_comments.hpp"

#include "yaml_parser/loader.hpp"

// The benchmarks' input generators; their generated files are read only when the environment
// names their folder (below).
#define KAVEX_BENCH_INPUTS_DIR ""
#include "../../../../bench/inputs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace editing::formatter {
namespace {

using yaml_parser::Node;

struct Row {
  const char* name;
  std::string input;
  std::string expected;
  std::function<void(YamlFormatOptions&)> options = [](YamlFormatOptions&) {};
};

/// Each row formats to its expected text, and that text formats to itself (a layout that moves
/// again on the second pass would make the formatter give the first text back unchanged).
void check(const std::vector<Row>& rows) {
  for (const auto& row : rows) {
    YamlFormatOptions options;
    row.options(options);
    const std::string out = format_yaml(row.input, options);
    EXPECT_EQ(out, row.expected) << row.name << "\ninput:\n" << row.input;
    EXPECT_EQ(format_yaml(out, options), out) << row.name << " (second pass)";
  }
}

void narrow(YamlFormatOptions& o) { o.print_width = 20; }

TEST(LayoutFaults, NoLineEndsInABlank) {
  check({
      {"empty value", "a:\nb: 1\n", "a:\nb: 1\n"},
      {"blanks after an empty value go", "a:   \nb: 1\n", "a:\nb: 1\n"},
      {"empty value with a comment", "a: # c\nb: 1\n", "a:  # c\nb: 1\n"},
      {"empty item", "- \n- x\n", "-\n- x\n"},
      {"dash line of a nested sequence", "- - x\n  - y\n", "-\n  - x\n  - y\n"},
      {"empty value after an explicit key", "- !!str :\n", "- ? !!str\n  :\n"},
      // Broken flow collections: entries one level deeper than the key's line. The closing
      // bracket stands with them: at the key's own column the loader refuses it (a flow line
      // inside a block collection must be indented past it).
      {"broken flow mapping opens with a bare brace", "key: {aaaaaaaaaa: 1, bbbbbbbbbb: 2}\n",
       "key: {\n  aaaaaaaaaa: 1,\n  bbbbbbbbbb: 2\n  }\n", narrow},
      {"the same without bracket spacing", "key: {aaaaaaaaaa: 1, bbbbbbbbbb: 2}\n",
       "key: {\n  aaaaaaaaaa: 1,\n  bbbbbbbbbb: 2\n  }\n",
       [](auto& o) {
         o.print_width = 20;
         o.bracket_spacing = false;
       }},
      {"broken flow sequence under a compact item's key", "- a: [aaaaaaaaaa, bbbbbbbbbb]\n",
       "- a: [\n    aaaaaaaaaa,\n    bbbbbbbbbb\n    ]\n", narrow},
      {"broken flow item", "- [aaaaaaaaaa, bbbbbbbbbb]\n",
       "- [\n  aaaaaaaaaa,\n  bbbbbbbbbb\n  ]\n", narrow},
      {"a root flow collection closes at the root's column",
       "[aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\n",
       "[\n  aaaaaaaaaa,\n  bbbbbbbbbb,\n  cccccccccc\n]\n", narrow},
      {"flat flow mappings keep their inner spaces", "a: {x: 1}\n", "a: { x: 1 }\n"},
      {"a property alone before the closing brace", "a: {x: !!str }\n", "a: {x: !!str }\n",
       [](auto& o) { o.bracket_spacing = false; }},
      // libyaml wants a blank after a tag that a closing bracket follows: a key that is a tag
      // alone, with no value, ends its entry just as such a value does.
      {"a key of properties alone with no value before the closing brace", "{!!null:\n}\n",
       "{!!null: }\n", [](auto& o) { o.bracket_spacing = false; }},
      {"blanks in a block scalar's value stay", "a: |\n  x  \n  y\n", "a: |\n  x  \n  y\n"},
  });
}

TEST(LayoutFaults, BlockScalarHeaderReadsTheValueBack) {
  check({
      {"clip drops empty lines at the end", "a: |\n  x\n\n\n", "a: |\n  x\n"},
      {"keep holds them", "a: |+\n  x\n\n", "a: |+\n  x\n\n"},
      {"strip", "a: |-\n  x\nb: 1\n", "a: |-\n  x\nb: 1\n"},
      {"an empty value keeps its chomping", "a: |\nb: 1\n", "a: |\nb: 1\n"},
      {"keep with empty lines only", "a: >+\n\n\nb: 1\n", "a: >+\n\n\nb: 1\n"},
      {"the final line break of a clipped value at the end stays", "a: |\n  x\n", "a: |\n  x\n",
       [](auto& o) { o.insert_final_newline = false; }},
  });
  // A value without a final line break under clip chomping (a text that ends right after the
  // scalar's last line): written with strip chomping.
  const std::string no_break = "a: |\n  x";
  auto loaded = yaml_parser::loader::load(no_break);
  ASSERT_TRUE(loaded.has_value());
  const auto& value = loaded->at(0).root.get<Node::Mapping>()->entries[0].second;
  if (value.get<Node::Scalar>()->value.view() != "x")
    GTEST_SKIP() << "the loader still reads a final line break into \"a: |\\n  x\"";
  check({
      {"no final line break", no_break, "a: |-\n  x\n"},
      {"folded without a final line break", "a: >\n  x\n  y", "a: >-\n  x y\n"},
  });
}

TEST(LayoutFaults, BlockScalarHeaderOfANodeAlone) {
  // A code action may turn any string into a literal: its header follows the value.
  auto loaded = yaml_parser::loader::load("a: \"x\"\nb: \"x\\n\\n\"\n");
  ASSERT_TRUE(loaded.has_value());
  const auto& entries = loaded->at(0).root.get<Node::Mapping>()->entries;
  const std::pair<const Node*, std::string> rows[] = {
      {&entries[0].second, "|-\n  x"},
      // Two final line breaks need keep chomping, which a node alone cannot end with: quoted.
      {&entries[1].second, "\"x\\n\\n\""},
  };
  for (const auto& [value, expected] : rows) {
    Node literal = *value;
    literal.get<Node::Scalar>()->style =
        yaml_parser::ScalarStyle::literal(yaml_parser::Chomp::Clip);
    EXPECT_EQ(format_subtree(literal, YamlFormatOptions{}, 0), expected);
  }
}

TEST(LayoutFaults, CommentsKeepTheirPlaceAmongNodes) {
  check({
      {"comment between a key and its value", "key:\n  # explain\n  value\n",
       "key:\n  # explain\n  value\n"},
      {"comment after the colon", "key: # a\n  # b\n\n  value # c\nnext: 1\n",
       "key:  # a\n  # b\n\n  value  # c\nnext: 1\n"},
      {"comment between a dash and its item", "- # c\n  x\n-\n  # d\n  *a\n",
       "-  # c\n  x\n-\n  # d\n  *a\n"},
      {"comment before a flow value", "key:\n  # c\n  [a, b]\n", "key:\n  # c\n  [a, b]\n"},
      // The header goes under the comment; the content one level deeper, where an
      // indentation indicator counted from the key still finds it.
      {"comment before a block scalar", "key:\n  # c\n  |\n    x\n", "key:\n  # c\n  |\n    x\n"},
      {"comment before a block scalar with an indicator", "key:\n  # c\n  |1\n    x\n",
       "key:\n  # c\n  |4\n       x\n"},
      {"comment between an explicit key and its colon", "? key\n# comment\n: value\n",
       "? key\n# comment\n: value\n"},
      {"comment after the colon of an explicit key", "? a\n: # c\n", "a:  # c\n"},
      {"comment after multi-line scalars stays on their line",
       "a: \"double\n  quotes\" # one\nb: plain\n value  # two\n",
       "a: double quotes  # one\nb: plain value  # two\n"},
      // Commented-out blocks under a key keep their indentation relative to the block.
      {"commented-out block under an empty value",
       "hostAliases: []\n  # - ip: 127.0.0.1\n  #   hostnames:\n  #   - foo.local\nnext: 1\n",
       "hostAliases: []\n  # - ip: 127.0.0.1\n  #   hostnames:\n  #   - foo.local\nnext: 1\n"},
      {"inside a nested mapping", "a:\n  b: []\n    # deep\n  c: 1\n",
       "a:\n  b: []\n    # deep\n  c: 1\n"},
      {"after a nested block's last child", "a:\n  b: []\n    # deep\n",
       "a:\n  b: []\n    # deep\n"},
      {"relative to a re-indented block", "a:\n    b: 1\n        # deep\n    c: 2\n",
       "a:\n  b: 1\n      # deep\n  c: 2\n"},
      {"before a sequence item", "key:\n- a\n  # about b\n- b\n",
       "key:\n  - a\n    # about b\n  - b\n"},
      {"comment between a flow key and its value", "{ \"foo\" # comment\n  :bar }\n",
       "{\n  foo:  # comment\n    bar\n}\n"},
      {"comment inside a nested flow mapping stays in it", "[a, {b: # c\n  d}]\n",
       "[\n  a,\n  {\n    b:  # c\n      d\n  }\n]\n"},
      {"the same in block layout", "[a, {b: # c\n  d}]\n", "- a\n- b:  # c\n    d\n",
       [](auto& o) { o.enforce_block_style = true; }},
      {"header comments keep theirs too", " # one\n  # two\na: 1\n", " # one\n  # two\na: 1\n"},
      // Right after a block scalar a deeper line would be its content: the comment goes to its
      // block's column.
      {"after a block scalar", "a: |\n    x\n  # c\nb: 1\n", "a: |\n  x\n# c\nb: 1\n"},
  });
}

TEST(LayoutFaults, ByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  check({
      {"comment alone", bom + "# keep me\n", bom + "# keep me\n"},
      {"comment before a mapping", bom + "# keep me\nkey: value\n",
       bom + "# keep me\nkey: value\n"},
      {"indented comment alone", bom + "  # a\n", bom + "  # a\n"},
      {"the mark stays at the start", bom + "key:   value\n", bom + "key: value\n"},
      {"with a blank line after the header", bom + "# c\n\nkey:   value\n",
       bom + "# c\n\nkey: value\n"},
      {"a marker right after it", bom + "---\na:   1\n", bom + "---\na: 1\n"},
      {"comments without a document are never erased", "# a\n\n# b\n", "# a\n\n# b\n"},
      {"nor after a marker", "---\n# a\n", "---\n# a\n"},
      // A text of only the mark and blank lines keeps the mark, which says how it is encoded.
      {"the mark alone", bom, bom},
      {"the mark and blank lines", bom + "\n\n", bom},
      // The loader skips a mark at the start of a blank or comment line before a document: a
      // "#" right after it is a comment there too. Other readers take a mark after the text's
      // start for content, so such a text is left as it is, the mark and the "#" in place.
      {"comment after a mark on a later line", "a\n...\n" + bom + "# c\n---\nb",
       "a\n...\n" + bom + "# c\n---\nb"},
      {"comment after a mark on the second line", bom + "\n" + bom + "# c",
       bom + "\n" + bom + "# c"},
      {"indented comment after a mark on a later line", "a\n...\n" + bom + "  # c\n---\nb",
       "a\n...\n" + bom + "  # c\n---\nb"},
  });
}

TEST(LayoutFaults, FirstLayoutIsStable) {
  check({
      {"comment after a tagged empty key's value", "- !!str : # c\n", "- ? !!str\n  :  # c\n"},
      {"comment after an explicit key's empty value", "- ? :\n  # x\n",
       "- ? ?\n    :\n  :\n  # x\n"},
      {"comment after an empty key's value", "a: 1\n: # both empty\nb: 2\n",
       "a: 1\n?\n:  # both empty\nb: 2\n"},
      // An empty key has no place of its own: the comment goes before its entry.
      {"comment between an empty key and its colon", "?\n# c\n: v\n", "# c\n?\n: v\n"},
  });
}

// ---------------------------------------------------------------------------------------------
// The property: no line of a formatted text ends in a blank unless a scalar's value does.

/// The 0-based lines of `text` that end in a blank where no scalar's value accounts for it: a
/// quoted scalar may run over a line end with blanks before it; a block scalar may end as
/// many lines in a blank as its value has lines ending in one.
std::vector<std::size_t> stray_blank_lines(std::string_view text) {
  struct Region {
    std::size_t start;
    std::size_t end;
    long allowance; ///< lines that may end in a blank; negative for any number
  };
  std::vector<Region> regions;
  auto loaded = yaml_parser::loader::load(text);
  if (!loaded)
    return {static_cast<std::size_t>(-1)};
  std::vector<const Node*> stack;
  for (const auto& d : *loaded)
    stack.push_back(&d.root);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (const auto* s = n->get<Node::Scalar>()) {
      using Kind = yaml_parser::ScalarStyle::Kind;
      if (s->style.is_block()) {
        long lines = 0;
        const std::string_view v = s->value.view();
        for (std::size_t i = 0; i < v.size(); ++i)
          lines += v[i] == '\n' && i > 0 && (v[i - 1] == ' ' || v[i - 1] == '\t');
        lines += !v.empty() && (v.back() == ' ' || v.back() == '\t');
        regions.push_back({s->loc.start, s->loc.end, lines});
      } else if (s->style.kind != Kind::Plain) {
        regions.push_back({s->loc.start, flow_scalar_end(text, *s), -1});
      }
    } else if (const auto* m = n->get<Node::Mapping>()) {
      for (const auto& [k, v] : m->entries) {
        stack.push_back(&k);
        stack.push_back(&v);
      }
    } else if (const auto* q = n->get<Node::Sequence>()) {
      for (const auto& item : q->items)
        stack.push_back(&item);
    }
  }
  std::vector<std::size_t> stray;
  std::size_t line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
      end = text.size();
    if (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
      bool accounted = false;
      for (auto& r : regions) {
        if (end - 1 >= r.start && end - 1 < r.end && r.allowance != 0) {
          accounted = true;
          if (r.allowance > 0)
            --r.allowance;
          break;
        }
      }
      if (!accounted)
        stray.push_back(line);
    }
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    ++line;
  }
  return stray;
}

TEST(LayoutFaults, StrayBlankLinesAreFound) {
  EXPECT_EQ(stray_blank_lines("a: \nb: 1\n"), std::vector<std::size_t>{0});
  EXPECT_EQ(stray_blank_lines("- \n- x\n"), std::vector<std::size_t>{0});
  EXPECT_EQ(stray_blank_lines("a: { \n  b: 1 }\n"), std::vector<std::size_t>{0});
  EXPECT_EQ(stray_blank_lines("a: |\n  x \n  \n  y\n"), std::vector<std::size_t>{2});
  EXPECT_EQ(stray_blank_lines("a: |\n  x \n  y\nb: 1 \n"), std::vector<std::size_t>{3});
  EXPECT_EQ(stray_blank_lines("a: \"x \n  y\"\n"), std::vector<std::size_t>{});
  EXPECT_EQ(stray_blank_lines("a: |\n  x\t\n"), std::vector<std::size_t>{});
}

TEST(LayoutFaults, BenchmarkOutputsHaveNoLineEndingInABlank) {
  std::vector<std::pair<std::string, std::string>> inputs = {
      {"kubernetes manifests", bench_inputs::kubernetes_manifests(64 * 1024)},
      {"flow document", bench_inputs::flow_document(64 * 1024)},
      {"comment heavy", bench_inputs::comment_heavy(64 * 1024)},
  };
  // The files generate_inputs.py writes, when KAVEX_BENCH_INPUTS names their folder.
  if (const char* dir = std::getenv("KAVEX_BENCH_INPUTS")) {
    for (const char* name :
         {"kubernetes_manifests.yaml", "flow_document.yaml", "comment_heavy.yaml"}) {
      std::ifstream in(std::filesystem::path(dir) / name, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!text.empty())
        inputs.emplace_back(name, std::move(text));
    }
  }
  std::vector<YamlFormatOptions> option_sets(4);
  option_sets[1].print_width = 20; // broken flow collections everywhere
  option_sets[2].indent_width = 4;
  option_sets[2].bracket_spacing = false;
  option_sets[3].enforce_block_style = true;
  for (const auto& [name, text] : inputs) {
    ASSERT_TRUE(stray_blank_lines(text).empty()) << name << ": the input itself has them";
    for (std::size_t i = 0; i < option_sets.size(); ++i) {
      const std::string out = format_yaml(text, option_sets[i]);
      EXPECT_NE(out, text) << name << " (options " << i << ") was given back unchanged";
      const auto stray = stray_blank_lines(out);
      EXPECT_TRUE(stray.empty()) << name << " (options " << i << "): " << stray.size()
                                 << " lines end in a blank, the first is line " << stray[0];
    }
  }
}

} // namespace
} // namespace editing::formatter
