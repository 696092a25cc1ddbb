// The outline over annotated inputs: "[[ ]]" marks a symbol's span and, nested inside it, its
// selection span.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "../navigation/annotated.hpp"
#include "../navigation/query_checks.hpp"
#include "analysis/symbols/symbols.hpp"
#include "yaml_parser/loader.hpp"
#include "yaml_test_suite.hpp"

namespace {

using analysis::symbols::document_symbols;
using analysis::symbols::DocumentSymbol;
using analysis::symbols::SymbolKind;
using test_support::annotate;

std::vector<yaml_parser::Document> load(const std::string& text) {
  auto loaded = yaml_parser::loader::load(text);
  EXPECT_TRUE(loaded) << text;
  return loaded ? std::move(*loaded) : std::vector<yaml_parser::Document>{};
}

// An outline with the documents it views, read as its top-level symbols.
struct Outlined {
  std::vector<yaml_parser::Document> docs;
  analysis::symbols::Outline outline;
  std::size_t size() const { return outline.size(); }
  bool empty() const { return outline.empty(); }
  const DocumentSymbol& operator[](std::size_t i) const { return outline[i]; }
  const DocumentSymbol& front() const { return outline[0]; }
};

// The symbols of `text`, checked against the rules every answer keeps.
Outlined symbols_of(const std::string& text) {
  Outlined out{load(text), {}};
  out.outline = document_symbols(out.docs);
  if (!out.docs.empty()) {
    EXPECT_EQ(test_support::check_symbols(out.outline, out.docs.front().line_index()), "") << text;
  }
  return out;
}

TEST(DocumentSymbols, OneEntryGivesKindDetailRangeAndSelection) {
  struct Case {
    const char* marked; // [[range [[selection]] ]]
    const char* name;
    SymbolKind kind;
    std::optional<std::string> detail;
    std::size_t children = 0;
  };
  // A flow collection's span ends where its closing bracket begins, a block collection's at the
  // start of the line after it.
  const Case cases[] = {
      {"[[[[a]]: 1]]", "a", SymbolKind::Number, "1"},
      {"[[[[a]]: 1.5]]", "a", SymbolKind::Number, "1.5"},
      {"[[[[a]]: '1']]", "a", SymbolKind::String, "1"},
      {"[[[[a]]: true]]", "a", SymbolKind::Boolean, "true"},
      {"[[[[a]]: ~]]", "a", SymbolKind::Null, "~"},
      {"[[[[a]]:]]", "a", SymbolKind::Null, ""},
      {"[[[[a]]: *x]]", "a", SymbolKind::String, std::nullopt},
      {"[[[[a]]: !custom 1]]", "a", SymbolKind::String, "1"},
      {"[[[[a]]: {]]}", "a", SymbolKind::Object, "0 keys"},
      {"[[[[a]]: []]]", "a", SymbolKind::Array, "0 items"}, // "[" is the last range mark
      {"[[[[a]]: {b: 1]]}", "a", SymbolKind::Object, "1 key", 1},
      {"[[[[a]]:\n  - 1\n]]", "a", SymbolKind::Array, "1 item", 1},
      {"[[[[a]]:\n  - 1\n  - 2\n]]", "a", SymbolKind::Array, "2 items", 2},
      {"[[[[\xc3\xa9t\xc3\xa9]]: x]]", "\xc3\xa9t\xc3\xa9", SymbolKind::String, "x"},
      // Names no editor could show: quoted instead.
      {"[[[['']]: 1]]", "\"\"", SymbolKind::Number, "1"},
      {"[[[[' ']]: 1]]", "\" \"", SymbolKind::Number, "1"},
      // A key that is no scalar is named by its debug text.
      {"[[[[[a]]]: 1]]", nullptr, SymbolKind::Number, "1"},
  };
  for (const auto& c : cases) {
    auto a = annotate(c.marked);
    auto symbols = symbols_of(a.text);
    ASSERT_EQ(symbols.size(), 1u) << c.marked;
    const auto& s = symbols.front();
    if (c.name != nullptr)
      EXPECT_EQ(s.name, c.name) << c.marked;
    else
      EXPECT_TRUE(s.name.starts_with("Sequence { items: [Scalar { value: \"a\"")) << s.name;
    EXPECT_EQ(s.kind, c.kind) << c.marked;
    EXPECT_EQ(s.detail, c.detail) << c.marked;
    EXPECT_EQ(s.span, a.spans[0]) << c.marked;
    EXPECT_EQ(s.selection_span, a.spans[1]) << c.marked;
    EXPECT_EQ(s.children.size(), c.children) << c.marked;
  }
}

TEST(DocumentSymbols, DetailsKeepSixtyCharacters) {
  const std::string e = "\xc3\xa9";
  std::string sixty_e, sixty_one_e;
  for (int i = 0; i < 60; ++i)
    sixty_e += e;
  sixty_one_e = sixty_e + e;
  const std::string ellipsis = "\xe2\x80\xa6";
  EXPECT_EQ(symbols_of("a: " + std::string(60, 'x'))[0].detail, std::string(60, 'x'));
  EXPECT_EQ(symbols_of("a: " + std::string(61, 'x'))[0].detail, std::string(60, 'x') + ellipsis);
  EXPECT_EQ(symbols_of("a: " + sixty_e)[0].detail, sixty_e);
  EXPECT_EQ(symbols_of("a: " + sixty_one_e)[0].detail, sixty_e + ellipsis);
}

TEST(DocumentSymbols, SequenceItemsAreNamedByIndexOrByAFirstIdKeyOrName) {
  auto symbols = symbols_of("servers: [{name: web, port: 80}, {port: 81}]\n");
  ASSERT_EQ(symbols.size(), 1u);
  const auto& servers = symbols[0];
  EXPECT_EQ(servers.name, "servers");
  EXPECT_EQ(servers.detail, "2 items");
  EXPECT_EQ(servers.kind, SymbolKind::Array);
  ASSERT_EQ(servers.children.size(), 2u);
  const auto& web = servers.children[0];
  EXPECT_EQ(web.name, "web");
  EXPECT_EQ(web.detail, "[0]");
  EXPECT_EQ(web.kind, SymbolKind::Object);
  ASSERT_EQ(web.children.size(), 2u);
  EXPECT_EQ(web.children[0].name, "name");
  EXPECT_EQ(web.children[1].name, "port");
  const auto& second = servers.children[1];
  EXPECT_EQ(second.name, "[1]");
  EXPECT_EQ(second.detail, std::nullopt);
  ASSERT_EQ(second.children.size(), 1u);
  EXPECT_EQ(second.children[0].name, "port");

  struct Case {
    const char* text;
    const char* name;
    std::optional<std::string> detail;
  };
  const Case cases[] = {
      {"- id: 7\n", "7", "[0]"},
      {"- key: k\n  v: 1\n", "k", "[0]"},
      {"- title: t\n  name: n\n", "[0]", std::nullopt}, // only the first key counts
      {"- name: {a: 1}\n", "[0]", std::nullopt},        // its value must be a scalar
      {"- name:\n", "\"\"", "[0]"},                     // no value: quoted, never empty
      {"- [1, 2]\n", "[0]", std::nullopt},
      {"- plain\n", "[0]", std::nullopt},
  };
  for (const auto& c : cases) {
    auto items = symbols_of(c.text);
    ASSERT_EQ(items.size(), 1u) << c.text;
    EXPECT_EQ(items[0].name, c.name) << c.text;
    EXPECT_EQ(items[0].detail, c.detail) << c.text;
  }
  // Items of nested sequences stay out of the outline.
  EXPECT_TRUE(symbols_of("- [1, 2]\n")[0].children.empty());
}

TEST(DocumentSymbols, ItemSelectionIsItsFirstCharacterAndStaysInsideIt) {
  const char* cases[] = {
      "- [[[[p]]lain]]\n",
      "- [[[[{]]a: 1]]}\n",
      "- [[[[\xf0\x9f\x98\x80]]x]]\n", // one character of four bytes
      "- [[[[x]]]]\n",
  };
  for (const char* c : cases) {
    auto a = annotate(c);
    auto symbols = symbols_of(a.text);
    ASSERT_EQ(symbols.size(), 1u) << c;
    EXPECT_EQ(symbols[0].span, a.spans[0]) << c;
    EXPECT_EQ(symbols[0].selection_span, a.spans[1]) << c;
  }
  // A bare "-" while typing: the item is empty, so is its selection, inside its range.
  for (const char* text : {"-\n", "- \n", "a:\n  -\n  - b\n", "-", "- - \n"}) {
    auto symbols = symbols_of(text); // the rules are checked inside
    EXPECT_FALSE(symbols.empty()) << text;
  }
}

TEST(DocumentSymbols, DocumentsAndRoots) {
  EXPECT_TRUE(symbols_of("# only a comment\n").empty());
  {
    auto three = symbols_of("a: 1\n---\nb: 2\n---\nc: [1]\n");
    ASSERT_EQ(three.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(three[i].name, "Document " + std::to_string(i + 1));
      EXPECT_EQ(three[i].kind, SymbolKind::Namespace);
      EXPECT_EQ(three[i].detail, std::nullopt);
      EXPECT_EQ(three[i].selection_span.start, three[i].selection_span.end);
      EXPECT_EQ(three[i].selection_span.start, three[i].span.start);
      ASSERT_EQ(three[i].children.size(), 1u);
    }
    EXPECT_EQ(three[2].children[0].name, "c");
  }
  {
    auto one = symbols_of("a: 1\nb: 2\n");
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].name, "a");
  }
  {
    auto a = annotate("[[just text]]\n");
    auto scalar = symbols_of(a.text);
    ASSERT_EQ(scalar.size(), 1u);
    EXPECT_EQ(scalar[0].name, "just text");
    EXPECT_EQ(scalar[0].detail, std::nullopt);
    EXPECT_EQ(scalar[0].span, a.spans[0]);
    EXPECT_EQ(scalar[0].selection_span, a.spans[0]);
  }
  // A root "---" alone: an empty scalar, named so that it shows.
  auto empty = symbols_of("---\n");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].name, "\"\"");
  EXPECT_EQ(empty[0].kind, SymbolKind::Null);
  // An alias root: no symbol, but its document keeps its own in a multi-document text.
  EXPECT_TRUE(symbols_of("*a\n").empty());
  auto with_alias = symbols_of("a: &x 1\n---\n*x\n");
  ASSERT_EQ(with_alias.size(), 2u);
  EXPECT_TRUE(with_alias[1].children.empty());
  auto bare = symbols_of("---\n---\n");
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_EQ(bare[0].children[0].name, "\"\"");
}

TEST(DocumentSymbols, ChildrenNestUnderTheirEntries) {
  auto a = annotate("[[[[a]]:\n  [[[[b]]: 1]]\n  [[[[c]]:\n    - [[[[x]]: 1]]\n]]]]");
  auto symbols = symbols_of(a.text);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].span, a.spans[0]);
  EXPECT_EQ(symbols[0].selection_span, a.spans[1]);
  ASSERT_EQ(symbols[0].children.size(), 2u);
  EXPECT_EQ(symbols[0].children[0].span, a.spans[2]);
  EXPECT_EQ(symbols[0].children[1].span, a.spans[4]);
  ASSERT_EQ(symbols[0].children[1].children.size(), 1u);
  const auto& item = symbols[0].children[1].children[0];
  EXPECT_EQ(item.name, "[0]");
  ASSERT_EQ(item.children.size(), 1u);
  EXPECT_EQ(item.children[0].span, a.spans[6]);
  EXPECT_EQ(item.children[0].selection_span, a.spans[7]);
}

// The outline views its own store (labels, counts, "Document N") and its documents; moving it,
// or cutting its top level, keeps every view and every child.
TEST(DocumentSymbols, AnOutlineMovedOrCutKeepsItsSymbols) {
  auto docs = load("a:\n  - x: 1\n  - y: 2\n---\nb: [1]\n---\nc: 3\n");
  analysis::symbols::Outline first = document_symbols(docs);
  analysis::symbols::Outline moved = std::move(first);
  EXPECT_TRUE(first.empty()); // NOLINT: the moved-from outline is read on purpose
  analysis::symbols::Outline assigned;
  assigned = std::move(moved);
  EXPECT_TRUE(moved.empty()); // NOLINT
  ASSERT_EQ(assigned.size(), 3u);
  EXPECT_EQ(assigned[0].name, "Document 1");
  const auto& a = assigned[0].children[0];
  EXPECT_EQ(a.name, "a");
  EXPECT_EQ(a.detail, "2 items");
  ASSERT_EQ(a.children.size(), 2u);
  EXPECT_EQ(a.children[1].name, "[1]");
  EXPECT_EQ(a.children[1].children[0].name, "y");
  EXPECT_EQ(test_support::check_symbols(assigned, docs.front().line_index()), "");

  assigned.truncate(1);
  ASSERT_EQ(assigned.size(), 1u);
  EXPECT_EQ(assigned.top().size(), 1u);
  EXPECT_EQ(assigned[0].children[0].children.size(), 2u);
  EXPECT_EQ(assigned.total(), 11u); // the cut symbols stay stored, unreachable
}

// Names of `symbols` with their children in parentheses: "a(x, y), b".
std::string shape(std::span<const DocumentSymbol> symbols) {
  std::string out;
  for (const DocumentSymbol& symbol : symbols) {
    if (!out.empty())
      out += ", ";
    out += symbol.name;
    if (!symbol.children.empty())
      out += "(" + shape(symbol.children) + ")";
  }
  return out;
}

// The cut counts every symbol of the outline, not only its top level: a list of siblings is
// kept before the lists nested in them, in document order.
TEST(DocumentSymbols, TheCutCountsSymbolsAtAllLevels) {
  struct Case {
    const char* text;
    std::size_t limit;
    const char* expected;
  };
  const char* const nested = "a:\n  x: 1\n  y: 2\nb: 3\nc:\n  z: 4\n";
  const Case cases[] = {
      {nested, 0, ""},
      {nested, 1, "a"},
      {nested, 3, "a, b, c"},
      {nested, 4, "a(x), b, c"},
      {nested, 5, "a(x, y), b, c"},
      {nested, 6, "a(x, y), b, c(z)"},
      {nested, 100, "a(x, y), b, c(z)"},
      {"- name: w\n  port: 1\n- name: v\n", 3, "w(name), v"},
      {"- [1, 2]\n- x\n", 1, "[0]"},
      {"a: 1\n---\nb: [1, 2]\n", 3, "Document 1(a), Document 2"},
      {"a: 1\n---\nb: [1, 2]\n", 1, "Document 1"},
      // The cut falls before a scalar root's symbol.
      {"a: 1\n---\nb\n", 3, "Document 1(a), Document 2"},
      {"plain\n", 1, "plain"},
  };
  for (const auto& c : cases) {
    const auto docs = load(c.text);
    const auto outline = document_symbols(docs, c.limit);
    EXPECT_EQ(shape(outline.top()), c.expected) << c.text << " cut to " << c.limit;
    EXPECT_LE(outline.total(), c.limit) << c.text;
    if (!docs.empty()) {
      EXPECT_EQ(test_support::check_symbols(outline, docs.front().line_index()), "") << c.text;
    }
  }
}

// A long sequence gives as many symbols as the cut allows, and its entry still tells the whole
// count.
TEST(DocumentSymbols, ALongSequenceIsCutToTheLimit) {
  std::string text = "k:\n";
  for (int i = 0; i < 100000; ++i)
    text += "  - " + std::to_string(i) + "\n";
  const auto docs = load(text);
  const auto outline = document_symbols(docs, 5000);
  EXPECT_EQ(outline.total(), 5000u);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].detail, "100000 items");
  ASSERT_EQ(outline[0].children.size(), 4999u);
  EXPECT_EQ(outline[0].children.back().name, "[4998]");
}

// Every valid input of the YAML test suite gives an outline that keeps the rules.
TEST(DocumentSymbols, EveryOutlineOverTheYamlTestSuiteKeepsTheRules) {
  const auto suite = yaml_parser::testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  std::size_t texts = 0;
  for (const auto* c : suite.valid_cases()) {
    auto loaded = yaml_parser::loader::load(c->input);
    if (!loaded || loaded->empty())
      continue;
    ++texts;
    EXPECT_EQ(test_support::check_symbols(document_symbols(*loaded), loaded->front().line_index()),
              "")
        << c->id;
  }
  EXPECT_GT(texts, 100u);
}

} // namespace
