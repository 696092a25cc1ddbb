// Debug texts of the tree's types, byte for byte: users see them in document symbols (a key that
// is not a scalar is named by its debug text) and in load error messages (positions).
#include "node/unicode_tables.hpp"
#include "yaml_parser/debug_text.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/schema.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yaml_parser {
namespace {

// Builds a scalar node for the printing tests. The default tag is the fixed core string tag, so a
// call that names no tag prints as `Some("tag:yaml.org,2002:str")`; passing an empty `TagText()`
// is what gives `tag: None`.
Node scalar(std::string value, Span loc, ScalarStyle style = ScalarStyle::Plain,
            TagText tag = TagText::fixed(schema::kStrTag)) {
  Node::Scalar s;
  s.value = std::move(value);
  s.style = style;
  s.set_tag(std::move(tag));
  s.loc = loc;
  return Node(std::move(s));
}

TEST(NodeDebugText, PositionsSpansAndStyles) {
  // Three different numbers, so a printer that swaps two fields fails here.
  EXPECT_EQ(debug_text(Pos{7, 2, 3}), "Pos { byte_offset: 7, line: 2, column: 3 }");
  EXPECT_EQ(debug_text(Span{10, 12}), "Span { start: 10, end: 12 }");
  // An empty span at the start is still printed in full, not left out as an absent value.
  EXPECT_EQ(debug_text(Span{0, 0}), "Span { start: 0, end: 0 }");
  struct Case {
    ScalarStyle style;
    const char* text;
  };
  // Plain and quoted styles print as a bare name. Literal and folded ones carry their chomping in
  // parentheses, so `literal(Chomp::Strip)` must read `Literal(Strip)`.
  const Case cases[] = {
      {ScalarStyle::Plain, "Plain"},
      {ScalarStyle::SingleQuoted, "SingleQuoted"},
      {ScalarStyle::DoubleQuoted, "DoubleQuoted"},
      {ScalarStyle::literal(Chomp::Strip), "Literal(Strip)"},
      {ScalarStyle::literal(Chomp::Clip), "Literal(Clip)"},
      {ScalarStyle::folded(Chomp::Keep), "Folded(Keep)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(debug_text(c.style), c.text);
  EXPECT_EQ(debug_text(CollectionStyle::Block), "Block");
  EXPECT_EQ(debug_text(CollectionStyle::Flow), "Flow");
  // On its own a chomping prints bare; the parentheses above come from the scalar style around it.
  EXPECT_EQ(debug_text(Chomp::Clip), "Clip");
}

TEST(NodeDebugText, TextEscapes) {
  struct Case {
    const char* name;
    // A `std::string`, not a `const char*`, because one case holds a NUL: built with its length of
    // 9 it keeps the `\0e` at the end, while a C string would stop after 7 bytes.
    std::string text;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"empty", "", R"("")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"single quote kept", "it's", R"("it's")"},
      {"break tab cr nul", std::string("a\nb\tc\rd\0e", 9), R"("a\nb\tc\rd\0e")"},
      {"other C0 control", "\x01\x1f", R"("\u{1}\u{1f}")"},
      {"DEL and NEL", "\x7f\xc2\x85", R"("\u{7f}\u{85}")"},
      {"no-break space and zero width space",
       "a\xc2\xa0"
       "b\xe2\x80\x8b",
       R"("a\u{a0}b\u{200b}")"},
      {"line and paragraph separator", "\xe2\x80\xa8\xe2\x80\xa9", R"("\u{2028}\u{2029}")"},
      {"combining accent after a letter", "e\xcc\x81", R"("e\u{301}")"},
      {"byte order mark (Cf)", "\xef\xbb\xbf", R"("\u{feff}")"},
      {"private use", "\xee\x80\x80", R"("\u{e000}")"},
      {"unassigned", "\xf3\xb0\x80\x80", "\"\\u{f0000}\""},
      {"printable non-ASCII kept", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"space kept", "a b", R"("a b")"},
  };
  // The name is added to a failure since many of these texts can't be told apart when printed.
  for (const Case& c : cases)
    EXPECT_EQ(debug_quoted(c.text), c.quoted) << c.name;
}

TEST(NodeDebugText, UnicodeTableIsSortedAndDisjoint) {
  for (std::size_t i = 0; i < node::kNotPrintableRangeCount; ++i) {
    EXPECT_LE(node::kNotPrintableRanges[i].first, node::kNotPrintableRanges[i].last);
    // The first range has no predecessor, and `i - 1` would wrap around for the unsigned index.
    if (i > 0) {
      // Stricter than disjoint: ranges that touch must be merged. After a range ending at 9 the
      // next may start at 11, but not at 10.
      EXPECT_GT(node::kNotPrintableRanges[i].first, node::kNotPrintableRanges[i - 1].last + 1);
    }
  }
  // The plain space stays as it is although other space separators, such as the one on the next
  // line, are escaped.
  EXPECT_FALSE(node::is_debug_escaped(' '));
  EXPECT_TRUE(node::is_debug_escaped(0x3000)); // ideographic space, Zs
  EXPECT_TRUE(node::is_debug_escaped(0x200D)); // zero width joiner, Cf
  EXPECT_TRUE(node::is_debug_escaped(0x0301)); // combining acute accent, Mn
  EXPECT_TRUE(node::is_debug_escaped(0xFF9E)); // halfwidth voiced mark: Lm but Grapheme_Extend
  EXPECT_TRUE(node::is_debug_escaped(0x10FFFF));
  EXPECT_FALSE(node::is_debug_escaped(0xFFFD)); // replacement character, So
}

TEST(NodeDebugText, Nodes) {
  Node::Alias alias;
  alias.name = "a";
  alias.loc = {10, 12};
  // The node is made from a copy of `alias`, so the same object can be given comments and printed
  // again below.
  EXPECT_EQ(debug_text(Node(alias)),
            "Alias { name: \"a\", loc: Span { start: 10, end: 12 }, leading_comments: None, "
            "trailing_comment: None }");
  // An alias prints its comments as fields of its own, without a `meta` around them as a scalar
  // has.
  alias.comments_or_emplace().leading = List<Text>{"# one", "# two"};
  alias.comments_or_emplace().trailing = "# t";
  EXPECT_EQ(debug_text(Node(alias)),
            "Alias { name: \"a\", loc: Span { start: 10, end: 12 }, leading_comments: "
            "Some([\"# one\", \"# two\"]), trailing_comment: Some(\"# t\") }");

  Node plain = scalar("x", {0, 1});
  EXPECT_EQ(debug_text(plain),
            "Scalar { value: \"x\", style: Plain, tag: Some(\"tag:yaml.org,2002:str\"), loc: Span "
            "{ start: 0, end: 1 }, meta: None }");
  // The empty value still prints as `""`, whereas the missing tag prints as `None`.
  Node untagged = scalar("", {0, 0}, ScalarStyle::literal(Chomp::Keep), TagText());
  EXPECT_EQ(debug_text(untagged), "Scalar { value: \"\", style: Literal(Keep), tag: None, loc: "
                                  "Span { start: 0, end: 0 }, meta: None }");

  NodeMeta meta;
  meta.anchor = "k";
  meta.anchor_loc = Span{1, 3};
  meta.tag_loc = Span{4, 6};
  // Printed alone, the extras show three fields. The two comment fields join them only when a
  // whole node is printed, as the next case shows.
  EXPECT_EQ(debug_text(meta),
            "NodeMeta { anchor: Some(\"k\"), anchor_loc: Some(Span { start: 1, end: 3 }), "
            "tag_loc: Some(Span { start: 4, end: 6 }) }");
  // A node's extras and comments read as one: comments alone show the extras' empty fields.
  Node commented = scalar("x", {0, 1});
  // The quotes inside the comment must come out escaped, so comment texts go through the same
  // quoting as values.
  commented.comments_or_emplace().trailing = "#\"q\"";
  EXPECT_EQ(debug_text(commented),
            "Scalar { value: \"x\", style: Plain, tag: Some(\"tag:yaml.org,2002:str\"), loc: Span "
            "{ start: 0, end: 1 }, meta: Some(NodeMeta { anchor: None, anchor_loc: None, tag_loc: "
            "None, leading_comments: None, trailing_comment: Some(\"#\\\"q\\\"\") }) }");

  // A flow mapping used as a key: entries as (key, value) pairs, inner nodes in full.
  Node::Mapping inner;
  inner.style = CollectionStyle::Flow;
  inner.set_tag(TagText::fixed(schema::kMapTag));
  inner.loc = {2, 8};
  inner.entries.emplace_back(scalar("a", {3, 4}), scalar("b", {6, 7}));
  NodeMeta tagged;
  tagged.tag_loc = Span{0, 1};
  Node::Sequence seq;
  seq.style = CollectionStyle::Block;
  seq.set_tag(TagText::owned("!x"));
  seq.loc = {0, 9};
  // One set field, `tag_loc`, is enough for `unless_all_absent` to keep the extras, so this node
  // prints `meta: Some(...)` with the other fields as `None`.
  seq.set_meta(NodeMeta::unless_all_absent(std::move(tagged)));
  Node::Mapping outer;
  // No style is set on `outer`: the `style: Block` expected at the end of the text relies on a
  // mapping's default.
  outer.set_tag(TagText::fixed(schema::kMapTag));
  outer.loc = {0, 20};
  outer.entries.emplace_back(Node(inner), Node(seq));
  EXPECT_EQ(
      debug_text(Node(outer)),
      "Mapping { entries: [(Mapping { entries: [(Scalar { value: \"a\", style: Plain, tag: "
      "Some(\"tag:yaml.org,2002:str\"), loc: Span { start: 3, end: 4 }, meta: None }, Scalar { "
      "value: \"b\", style: Plain, tag: Some(\"tag:yaml.org,2002:str\"), loc: Span { start: 6, "
      "end: 7 }, meta: None })], style: Flow, tag: Some(\"tag:yaml.org,2002:map\"), loc: Span { "
      "start: 2, end: 8 }, meta: None }, Sequence { items: [], style: Block, tag: Some(\"!x\"), "
      "loc: Span { start: 0, end: 9 }, meta: Some(NodeMeta { anchor: None, anchor_loc: None, "
      "tag_loc: Some(Span { start: 0, end: 1 }), leading_comments: None, trailing_comment: None "
      "}) })], style: Block, tag: Some(\"tag:yaml.org,2002:map\"), loc: Span { start: 0, end: 20 "
      "}, meta: None }");
}

} // namespace
} // namespace yaml_parser
