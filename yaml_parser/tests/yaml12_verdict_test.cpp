// What is YAML 1.2 and what is not, on texts where the parser once answered wrongly: each case is
// an exact text and its verdict (the node events of a text that loads, or the error that refuses
// it). The other readers the parser is compared with agree on every verdict here unless a
// comment says which production decides against them.
#include "event_iter/parse_events.hpp"
#include "event_notation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace yaml_parser;

namespace {

// The node events of every document, " | " between them (the stream and document events left
// out), or "error: message @line:column" when the stream ends in an error.
std::string verdict(std::string_view text) {
  EventIter it = parse_events(text);
  yaml_parser::testing::EventNotation notation;
  while (auto item = it.next()) {
    if (const auto* error = std::get_if<Error>(&*item)) {
      return "error: " + error->message + " @" + std::to_string(error->pos.line) + ":" +
             std::to_string(error->pos.column);
    }
    notation.add(std::get<EventItem>(*item).first);
  }
  std::string out;
  std::string_view lines = notation.text();
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    if (line.starts_with("+STR") || line.starts_with("-STR") || line.starts_with("+DOC") ||
        line.starts_with("-DOC")) {
      continue;
    }
    if (!out.empty())
      out += " | ";
    out += line;
  }
  return out;
}

struct Case {
  std::string text;
  std::string expected;
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(verdict(c.text), c.expected) << ::testing::PrintToString(c.text);
}

} // namespace

// A sequence written at its parent key's indentation ends at the parent's next key, also when
// that key begins with an anchor or a tag.
TEST(Yaml12Verdict, PropertiesBeginTheKeyAfterASequenceAtTheKeysIndentation) {
  check({
      {"a:\n- b\n&x c: d\n",
       "+MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | =VAL &x :c | =VAL :d | -MAP"},
      {"a:\n- b\n!t c: d\n",
       "+MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | =VAL <!t> :c | =VAL :d | -MAP"},
      {"a:\n- b\n&x : c\n", "+MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | =VAL &x : | =VAL :c | -MAP"},
      {"x:\n  a:\n  - b\n  &y c: d\n",
       "+MAP | =VAL :x | +MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | =VAL &y :c | =VAL :d | -MAP | "
       "-MAP"},
      {"- a:\n  - b\n  &x c: d\n",
       "+SEQ | +MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | =VAL &x :c | =VAL :d | -MAP | -SEQ"},
      // the same without properties, as it always was
      {"a:\n- b\nc: d\n", "+MAP | =VAL :a | +SEQ | =VAL :b | -SEQ | =VAL :c | =VAL :d | -MAP"},
      // properties that begin no key still meet the sequence's indentation
      {"a:\n- b\n&x c\n",
       "error: invalid content at block sequence indent level: expected '- ' @3:0"},
  });
}

// The root node is indented by at least 0 columns wherever its first line began, so a root
// plain scalar continues on a line in column 0 after properties or leading spaces.
TEST(Yaml12Verdict, RootPlainScalarContinuesInColumnZero) {
  check({
      {"--- &x a\nb\n", "=VAL &x :a b"},
      {"&x a\nb\n", "=VAL &x :a b"},
      {"!t a\nb\n", "=VAL <!t> :a b"},
      {" a\nb\n", "=VAL :a b"},
      {"a\nb\n", "=VAL :a b"},
      {" a\n\tb\n", "=VAL :a b"},
      // inside a collection at column 0, a tab does not indent: the line is no continuation
      {"- a\n\tb\n", "error: tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
                     "6.1) @2:0"},
      {"k: v\n\tw\n", "error: tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
                      "6.1) @2:0"},
      {"- a\n \tb\n", "+SEQ | =VAL :a b | -SEQ"},
  });
}

// A line indented between an outer sequence and a nested collection is no entry of either.
TEST(Yaml12Verdict, LineBetweenNestedColumnsIsNoNewEntry) {
  const std::string after_entry = "error: unexpected indented content after sequence entry";
  check({
      {"- - a\n c\n", after_entry + " @2:0"},
      {"- - a\n  - b\n c\n", after_entry + " @3:0"},
      {"- a:\n  - b\n c\n", after_entry + " @3:0"},
      {"- a # c\n  b\n", after_entry + " @2:0"},
      {"- a:\n []\n", after_entry + " @2:0"},
      // the mapping case, as before
      {"a:\n  - b\n c\n", "error: unexpected indented content after mapping value @3:0"},
      // deeper lines that continue the entry's scalar or open its node are fine
      {"- a\n  b\n", "+SEQ | =VAL :a b | -SEQ"},
      {"- a\n  []\n", "+SEQ | =VAL :a [] | -SEQ"},
  });
}

// Properties are separated from the node's content by white space (c-ns-properties, then
// s-separate); what the tag's or anchor's characters do not take may not follow directly.
TEST(Yaml12Verdict, PropertiesAreSeparatedFromTheirContent) {
  const std::string tag = "error: tag must be separated from node content by whitespace";
  const std::string anchor = "error: anchor must be separated from node content by whitespace";
  check({
      {"k: !t\"x\"\n", tag + " @1:3"},
      {"k: &a[1]\n", anchor + " @1:3"},
      // less indented than the mapping, the line is a second root before anything else
      {" a:\n!t\"x\"\n", "error: unexpected content after document root node @2:0"},
      {" :\n!7\xC6\x85", "error: unexpected content after document root node @2:0"},
      {"a:\n !t\"x\"\n", tag + " @2:1"},
      {"?\n !7\xC6\x85", tag + " @2:1"},
      {"!\"x\"\n", tag + " @1:0"},
      {"[!t\"x\"]\n", tag + " @1:1"},
      {"[&a[1]]\n", anchor + " @1:1"},
      {"k: !t \"x\"\n", "+MAP | =VAL :k | =VAL <!t> \"x | -MAP"},
      {"k: &a [1]\n", "+MAP | =VAL :k | +SEQ [] &a | =VAL :1 | -SEQ | -MAP"},
      // an indicator that ends a flow entry may follow directly: the node is empty
      {"[!t,a]\n", "+SEQ [] | =VAL <!t> : | =VAL :a | -SEQ"},
      {"[&a]\n", "+SEQ [] | =VAL &a : | -SEQ"},
      // at the root, a tab at a flow line's start separates (s-flow-line-prefix(0))
      {"[a,\n\tb]\n", "+SEQ [] | =VAL :a | =VAL :b | -SEQ"},
  });
}

// Properties and indicators need a node to attach to.
TEST(Yaml12Verdict, PropertiesAndIndicatorsWithNothingToAttachTo) {
  const std::string inline_value =
      "error: block node cannot appear as inline value; use a new line or a flow node";
  const std::string not_indented = "error: node property is not indented enough for this context";
  check({
      {"?\n&x\n", not_indented + " @2:0"},
      {"a: 1\n&x\nb: 2\n", not_indented + " @2:0"},
      {": o\n&4 !\n! :\n", not_indented + " @2:0"},
      {": ? a\n", inline_value + " @1:2"},
      {": a: b\n", inline_value + " @1:2"},
      {": - a\n", inline_value + " @1:2"},
      {"k: ? a\n", inline_value + " @1:3"},
      {"*b : :\n", inline_value + " @1:5"},
      {"[]: ! :\n", inline_value + " @1:4"},
      {"&a ? []\n",
       "error: explicit key indicator cannot appear inline after a node property @1:3"},
      {"! ?\n", "error: explicit key indicator cannot appear inline after a node property @1:2"},
      {"&4 !\n&p\n", "error: a node may not have more than one anchor @2:0"},
      {"&:\n&0 !\n", "error: a node may not have more than one anchor @2:0"},
      {"!t &a\n!u\nk: v\n", "error: a node may not have more than one tag @2:0"},
      {" -\n&4 !\n", "error: unexpected content after document root node @2:0"},
      {"{a: :}\n", "error: invalid character ':' inside flow collection @1:4"},
      // after "?", "-" or an explicit ":" line, a compact collection may follow on the line
      {"? x\n: ? a\n", "+MAP | =VAL :x | +MAP | =VAL :a | =VAL : | -MAP | -MAP"},
      {"&4 !\n", "=VAL &4 <!> :"},
      {"a:\n &4 !\n- b\n", "+MAP | =VAL :a | +SEQ &4 <!> | =VAL :b | -SEQ | -MAP"},
  });
}

// A block collection cannot begin on the line of "---", of properties or after tabs.
TEST(Yaml12Verdict, BlockCollectionsBeginOnALineOfTheirOwn) {
  const std::string marker = "error: invalid content after document-start marker '---'";
  const std::string tabs = "error: tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
                           "6.1)";
  check({
      {"--- - a\n", marker + " @1:4"},
      {"--- -\n", marker + " @1:4"},
      {"--- ? a\n", marker + " @1:4"},
      {"--- %\n", marker + " @1:4"},
      {"--- ! :\n", marker + " @1:4"},
      {"--- !t a: b\n", marker + " @1:4"},
      // a quoted, flow or alias key would start its mapping on the marker line too
      {"--- \"a\": b\n", marker + " @1:4"},
      {"--- 'a': b\n", marker + " @1:4"},
      {"--- [a]: b\n", marker + " @1:4"},
      {"--- {a: b}: c\n", marker + " @1:4"},
      {"&a x\n--- *a : b\n", marker + " @2:4"},
      {"--- \"a\" # b: c\n", "=VAL \"a"},
      {"--- [a] # b: c\n", "+SEQ [] | =VAL :a | -SEQ"},
      {"&a x\n--- *a\n", "=VAL &a :x | =ALI *a"},
      {"\t[]:\n", tabs + " @1:0"},
      {" \t*a : b\n", tabs + " @1:0"},
      {"--- !t a\n", "=VAL <!t> :a"},
      {"--- &a 'x: y'\n", "=VAL &a 'x: y"},
      {"\t[a]\n", "+SEQ [] | =VAL :a | -SEQ"},
  });
}

// An implicit key's value on the key's line cannot itself be an implicit key, also when that key
// is a flow collection: the mapping it would start has no line of its own.
TEST(Yaml12Verdict, FlowCollectionKeyInAnInlineValue) {
  const std::string inline_value =
      "error: block node cannot appear as inline value; use a new line or a flow node";
  check({
      {"a: [b]: c\n", inline_value + " @1:3"},
      {"[a]: [b]: c\n", inline_value + " @1:5"},
      {"a: {b}: c\n", inline_value + " @1:3"},
      {"a: &x [b]: c\n", inline_value + " @1:3"},
      {"a: !t {b: c}:\n", inline_value + " @1:3"},
      {"a: [b] : c\n", inline_value + " @1:3"},
      {"- a: [b]: c\n", inline_value + " @1:5"},
      {"a: [b, \"]\"]: c\n", inline_value + " @1:3"},
      // a flow collection alone as the value, or as a key of its own line, is fine
      {"a: [b]\n", "+MAP | =VAL :a | +SEQ [] | =VAL :b | -SEQ | -MAP"},
      {"a: [b] # c: d\n", "+MAP | =VAL :a | +SEQ [] | =VAL :b | -SEQ | -MAP"},
      {"a: [b:c]\n", "+MAP | =VAL :a | +SEQ [] | =VAL :b:c | -SEQ | -MAP"},
      // in block context the ":" after a flow key needs a blank
      {"a: [b]:c\n", "error: unexpected content after flow collection @1:6"},
      {"a: {b: c}\n", "+MAP | =VAL :a | +MAP {} | =VAL :b | =VAL :c | -MAP | -MAP"},
      {"[a]: c\n", "+MAP | +SEQ [] | =VAL :a | -SEQ | =VAL :c | -MAP"},
      {"a:\n  [b]: c\n",
       "+MAP | =VAL :a | +MAP | +SEQ [] | =VAL :b | -SEQ | =VAL :c | -MAP | -MAP"},
      {"- [b]: c\n", "+SEQ | +MAP | +SEQ [] | =VAL :b | -SEQ | =VAL :c | -MAP | -SEQ"},
      // after an explicit ":" line, a compact mapping may begin on the line
      {"? a\n: [b]: c\n",
       "+MAP | =VAL :a | +MAP | +SEQ [] | =VAL :b | -SEQ | =VAL :c | -MAP | -MAP"},
      // a flow collection spread over lines is no implicit key at all
      {"a: [b,\n  c]: d\n",
       "error: multi-line flow collection cannot be used as an implicit mapping key @2:4"},
  });
}

// Properties on a line less indented than the open sequence, or than a collection inside a "?"
// key, end it first: they are no entry of it, and the line is judged by what stays open.
TEST(Yaml12Verdict, PropertiesLeftOfASequenceEndIt) {
  const std::string after_key = "error: unexpected indented content after explicit mapping key";
  const std::string after_value = "error: unexpected indented content after mapping value";
  check({
      {"?  - a\n  &x : b\n", after_key + " @2:0"},
      {"?  - a\n  &x c: b\n", after_key + " @2:0"},
      {"?  - a\n  &x :\n", after_key + " @2:0"},
      {"?\n   - a\n  &x : b\n", after_key + " @3:0"},
      {"k:\n   - a\n  &x : b\n", after_value + " @3:0"},
      {"- k:\n    - a\n   &x : b\n", after_value + " @3:0"},
      {"?  a: b\n  &x : c\n", after_key + " @2:0"},
      {"?  a: b\n  &x c: d\n", after_key + " @2:0"},
      // inside the key, a line at a collection's column goes on with it
      {"? a:\n    b: c\n  &x d: e\n",
       "+MAP | +MAP | =VAL :a | +MAP | =VAL :b | =VAL :c | -MAP | =VAL &x :d | =VAL :e | -MAP | "
       "=VAL : | -MAP"},
      // at the parent mapping's own column the properties begin its next key
      {"?  - a\n: b\n&x c: d\n",
       "+MAP | +SEQ | =VAL :a | -SEQ | =VAL :b | =VAL &x :c | =VAL :d | -MAP"},
      {"a:\n  b:\n    - c\n&x e: f\n",
       "+MAP | =VAL :a | +MAP | =VAL :b | +SEQ | =VAL :c | -SEQ | -MAP | =VAL &x :e | =VAL :f | "
       "-MAP"},
  });
}

// A "?" key's ":" on a line of its own stands at the mapping's indentation (the "?" column),
// never deeper, whatever the key holds; after a flow or alias key the ":" on the rest of the
// key's line is the key's own.
TEST(Yaml12Verdict, ExplicitKeyValueIndicatorIsLevelWithTheQuestionMark) {
  const std::string deeper = "error: wrong indentation: the ':' of a '?' key must be level with "
                             "the '?'";
  check({
      {"? a\n: b\n", "+MAP | =VAL :a | =VAL :b | -MAP"},
      {"? a\n  : b\n", deeper + " @2:2"},
      {"? - a\n  - b\n: c\n", "+MAP | +SEQ | =VAL :a | =VAL :b | -SEQ | =VAL :c | -MAP"},
      {"?  - a\n  : b\n", deeper + " @2:2"},
      {"? a\n  b\n  : c\n", deeper + " @3:2"},
      {"? a\n # c\n  : b\n", deeper + " @3:2"},
      // a mapping nested at indentation 2
      {"k:\n  ? a\n  : b\n", "+MAP | =VAL :k | +MAP | =VAL :a | =VAL :b | -MAP | -MAP"},
      {"k:\n  ? a\n    : b\n", deeper + " @3:4"},
      {"- ? a\n  : b\n", "+SEQ | +MAP | =VAL :a | =VAL :b | -MAP | -SEQ"},
      {"- ? a\n    : b\n", deeper + " @2:4"},
      // the rest of an alias key's line
      {"a: &x b\n*x : c\n", "+MAP | =VAL :a | =VAL &x :b | =ALI *x | =VAL :c | -MAP"},
      {"- &x a\n- *x : c\n", "+SEQ | =VAL &x :a | +MAP | =ALI *x | =VAL :c | -MAP | -SEQ"},
  });
}

// Characters outside the printable set (C0 controls but tab, DEL, C1 controls but NEL, U+FFFE,
// U+FFFF) are refused as written in plain and block scalars, comments and flow collections.
// Quoted scalars take every one but the C0 controls as JSON strings do (nb-json, and YAML 1.2
// section 5.1: processors must allow all non-C0 characters inside quoted scalars); libyaml
// refuses them there too.
TEST(Yaml12Verdict, UnprintableCharactersAsWritten) {
  const std::string unprintable = "error: non-printable character U+";
  check({
      {"f: a\xEF\xBF\xBF bz\n", unprintable + "FFFF is not allowed in plain scalar @1:4"},
      {"f: a\n  b\xEF\xBF\xBE\n", unprintable + "FFFE is not allowed in plain scalar @2:3"},
      {"f: a\x7F\n", unprintable + "007F is not allowed in plain scalar @1:4"},
      {"f: \xEF\xBF\xBF bz\n", "error: invalid character U+FFFF in document @1:3"},
      {"f: |\n  a\xEF\xBF\xBF\n", unprintable + "FFFF is not allowed in block scalar @2:3"},
      {"f: >\n  a\n  \xC2\x80\n", unprintable + "0080 is not allowed in block scalar @3:2"},
      {"f: a # c\xEF\xBF\xBE\n", unprintable + "FFFE is not allowed in comment @1:8"},
      {"# \xEF\xBF\xBF\n", unprintable + "FFFF is not allowed in comment @1:2"},
      {"[a\xEF\xBF\xBF]\n", "error: invalid character '\\u{ffff}' inside flow collection @1:2"},
      // quoted: the C0 controls only
      {"f: \"a\x01\"\n", unprintable + "0001 is not allowed in double-quoted scalar @1:5"},
      {"f: 'a\x01'\n", unprintable + "0001 is not allowed in single-quoted scalar @1:5"},
      {"f: \"\xEF\xBF\xBF bz\"\n", "+MAP | =VAL :f | =VAL \"\xEF\xBF\xBF bz | -MAP"},
      {"f: '\xEF\xBF\xBE'\n", "+MAP | =VAL :f | =VAL '\xEF\xBF\xBE | -MAP"},
      {"k: \"\x7F\xC2\x80\xEF\xBF\xBE\"\n",
       "+MAP | =VAL :k | =VAL \"\x7F\xC2\x80\xEF\xBF\xBE | -MAP"},
      {"- 'a\n  \xEF\xBF\xBF'\n", "+SEQ | =VAL 'a \xEF\xBF\xBF | -SEQ"},
      {"{\"\xEF\xBF\xBF\": x}\n", "+MAP {} | =VAL \"\xEF\xBF\xBF | =VAL :x | -MAP"},
  });
}

// A less indented line that begins with properties ends the collections it leaves first: its
// properties go to the next key, never to an empty value left behind. Properties alone after a
// key's ":" stay with that empty value (nor may the two be taken for two properties of one node).
TEST(Yaml12Verdict, PropertiesOfAnEmptyValueStayWithIt) {
  check({
      {"a:\n  b:\n&k c: 1\n",
       "+MAP | =VAL :a | +MAP | =VAL :b | =VAL : | -MAP | =VAL &k :c | =VAL :1 | -MAP"},
      {"a:\n  b:\n!t c: 1\n",
       "+MAP | =VAL :a | +MAP | =VAL :b | =VAL : | -MAP | =VAL <!t> :c | =VAL :1 | -MAP"},
      {"a:\n  ? x\n  :\n&k b: 1\n",
       "+MAP | =VAL :a | +MAP | =VAL :x | =VAL : | -MAP | =VAL &k :b | =VAL :1 | -MAP"},
      // level with the key, the line is the mapping's next entry
      {"- a:\n  &k b: 1\n", "+SEQ | +MAP | =VAL :a | =VAL : | =VAL &k :b | =VAL :1 | -MAP | -SEQ"},
      {"a:\n  k: &n1\n&k1 b: 1\n",
       "+MAP | =VAL :a | +MAP | =VAL :k | =VAL &n1 : | -MAP | =VAL &k1 :b | =VAL :1 | -MAP"},
      {"x:\n  b: &b\n&c : a\n",
       "+MAP | =VAL :x | +MAP | =VAL :b | =VAL &b : | -MAP | =VAL &c : | =VAL :a | -MAP"},
      {"x:\n  b: !t\n!u : a\n",
       "+MAP | =VAL :x | +MAP | =VAL :b | =VAL <!t> : | -MAP | =VAL <!u> : | =VAL :a | -MAP"},
      {"x:\n  b: &b\n!t c: a\n",
       "+MAP | =VAL :x | +MAP | =VAL :b | =VAL &b : | -MAP | =VAL <!t> :c | =VAL :a | -MAP"},
      {"x:\n  b: !t\n&c d: a\n",
       "+MAP | =VAL :x | +MAP | =VAL :b | =VAL <!t> : | -MAP | =VAL &c :d | =VAL :a | -MAP"},
      {"x:\n  b:\n    &b\n&c d: a\n",
       "+MAP | =VAL :x | +MAP | =VAL :b | =VAL &b : | -MAP | =VAL &c :d | =VAL :a | -MAP"},
      // inside a "?" key, the key's mapping ends and the line is the next entry
      {"? b: &b\n&c : &a\n",
       "+MAP | +MAP | =VAL :b | =VAL &b : | -MAP | =VAL : | =VAL &c : | =VAL &a : | -MAP"},
      {"  ? b: &b\n  &c : &a\n",
       "+MAP | +MAP | =VAL :b | =VAL &b : | -MAP | =VAL : | =VAL &c : | =VAL &a : | -MAP"},
      // between the two mappings' columns the line belongs to neither
      {"x:\n  b: &b\n !t c: a\n", "error: unexpected indented content after mapping value @3:0"},
  });
}

// A comment is separated from what precedes it by white space (s-separate-in-line before
// c-nb-comment-text), also right after a closing quote; libyaml takes the "#" for a comment.
TEST(Yaml12Verdict, CommentAfterAClosingQuoteNeedsABlank) {
  const std::string joined = "error: comment requires at least one space before '#'";
  check({
      {"key: \"value\"# x\n", joined + " @1:12"},
      {"key: 'value'# x\n", joined + " @1:12"},
      {"- 'a'#b\n", joined + " @1:5"},
      {"key: \"value\" # x\n", "+MAP | =VAL :key | =VAL \"value | -MAP"},
      // with a ": " after it, the line would be a block mapping on the key's line
      {"a: 'x'#y: z\n",
       "error: block node cannot appear as inline value; use a new line or a flow node @1:3"},
  });
}

// A key line between a sequence's "-" and its entry's node, once the entry has its node, would be
// an entry that no "-" introduced: refused for a flow collection key as for a plain one.
// A "?" with nothing after it, followed by a flow collection key of its mapping: the "?" entry
// is an empty key with an empty value, and the collection the next entry's key (as a plain key
// there is).
TEST(Yaml12Verdict, AFlowKeyAfterALoneQuestionMarkStartsTheNextEntry) {
  check({
      {"?\n[]: x\n", "+MAP | =VAL : | =VAL : | +SEQ [] | -SEQ | =VAL :x | -MAP"},
      {"?\nfoo: x\n", "+MAP | =VAL : | =VAL : | =VAL :foo | =VAL :x | -MAP"},
      {"? # c\n\n&x {a: 1}: x\n",
       "+MAP | =VAL : | =VAL : | +MAP {} &x | =VAL :a | =VAL :1 | -MAP | =VAL :x | -MAP"},
      {"- ?\n  []: x\n", "+SEQ | +MAP | =VAL : | =VAL : | +SEQ [] | -SEQ | =VAL :x | -MAP | -SEQ"},
      {"? a\n[]: x\n", "+MAP | =VAL :a | =VAL : | +SEQ [] | -SEQ | =VAL :x | -MAP"},
      // Indented deeper, the collection is the key's own content.
      {"?\n  [a]\n: x\n", "+MAP | +SEQ [] | =VAL :a | -SEQ | =VAL :x | -MAP"},
  });
}

// A block scalar with no content line takes its indentation from its longest line: a document
// marker after it ends it and is no content line.
TEST(Yaml12Verdict, BlankBlockScalarBeforeADocumentMarker) {
  check({
      {"|\n \n---\n", "=VAL | | =VAL :"},
      {"| #\n \n...\n", "=VAL |"},
      {"a: >\n   \n--- b\n", "+MAP | =VAL :a | =VAL > | -MAP | =VAL :b"},
      // A content line less indented than a blank line before it is still an error.
      {"|\n  \n x\n", "error: block scalar blank line has more indentation than the content @2:0"},
  });
}

// A tag and an anchor on a line of their own, and a flow collection on the next: they are the
// collection's, or the mapping's where the collection is its first key.
TEST(Yaml12Verdict, PropertiesLineBeforeAFlowCollection) {
  check({
      {"!t &a\n  []\n", "+SEQ [] &a <!t> | -SEQ"},
      {"&a !t\n  {b: c}\n", "+MAP {} &a <!t> | =VAL :b | =VAL :c | -MAP"},
      {"k: !t &a\n  [b]\n", "+MAP | =VAL :k | +SEQ [] &a <!t> | =VAL :b | -SEQ | -MAP"},
      {"!t &a\n[k]: v\n", "+MAP &a <!t> | +SEQ [] | =VAL :k | -SEQ | =VAL :v | -MAP"},
  });
}

// After properties on a "---" line, a ":" in the comment makes no key of the scalar there.
TEST(Yaml12Verdict, ColonInACommentAfterMarkerLineProperties) {
  check({
      {"--- &a b # x:\n", "=VAL &a :b"},
      {"--- !t a- | # y:\n", "=VAL <!t> :a- |"},
      {"--- &a b: c\n", "error: invalid content after document-start marker '---' @1:4"},
  });
}

// Between an implicit key and its ":" any blanks separate (s-separate-in-line), tabs too;
// only at the start of a line is a tab read as indentation.
TEST(Yaml12Verdict, TabsBetweenAFlowKeyAndItsColonSeparate) {
  check({
      {"[a]\t: b\n", "+MAP | +SEQ [] | =VAL :a | -SEQ | =VAL :b | -MAP"},
      {"{a: 1}\t:\tb\n", "+MAP | +MAP {} | =VAL :a | =VAL :1 | -MAP | =VAL :b | -MAP"},
      {"[a] \t : b\n", "+MAP | +SEQ [] | =VAL :a | -SEQ | =VAL :b | -MAP"},
      {"x:\n  [a]\t: b\n",
       "+MAP | =VAL :x | +MAP | +SEQ [] | =VAL :a | -SEQ | =VAL :b | -MAP | -MAP"},
      {"- [a]\t: b\n", "+SEQ | +MAP | +SEQ [] | =VAL :a | -SEQ | =VAL :b | -MAP | -SEQ"},
      {"\t: b\n", "error: tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
                  "6.1) @1:0"},
      {"[a]\t:b\n", "error: unexpected content after flow collection @1:4"},
  });
}

TEST(Yaml12Verdict, FlowKeyDeeperThanAFinishedSequenceEntry) {
  const std::string wrong = "error: block sequence entry at wrong indentation level";
  check({
      {"- - a\n b: c\n", wrong + " @2:1"},
      {"- - a\n [b]: c\n", wrong + " @2:1"},
      {"- ? a\n [b]: c\n", wrong + " @2:1"},
      {"- -\n [[]]:\n", wrong + " @2:1"},
      // the entry's own node, on its line or the next
      {"- [b]: c\n", "+SEQ | +MAP | +SEQ [] | =VAL :b | -SEQ | =VAL :c | -MAP | -SEQ"},
      {"-\n [b]: c\n", "+SEQ | +MAP | +SEQ [] | =VAL :b | -SEQ | =VAL :c | -MAP | -SEQ"},
      {"- a: 1\n  [b]: c\n",
       "+SEQ | +MAP | =VAL :a | =VAL :1 | +SEQ [] | =VAL :b | -SEQ | =VAL :c | -MAP | -SEQ"},
  });
}

// Properties that wait for a collection on a later line ("- !t &a" then a line below) go to that
// collection; a node on the next line that is no key of it is the node they wait for, and may not
// carry another tag or anchor (before, the waiting one went to the next entry).
TEST(Yaml12Verdict, PropertiesWaitingForACollectionAreNotGivenToTheNextEntry) {
  const std::string tag = "error: a node may not have more than one tag";
  const std::string anchor = "error: a node may not have more than one anchor";
  check({
      {"- !0 &a\n ! 4\n- x\n", tag + " @2:1"},
      {"k: !0 &a\n  ! 4\nj: x\n", tag + " @2:2"},
      {"- !0 &a\n  !1 [x]\n- x\n", tag + " @2:2"},
      {"&---\n- !0 &a\n !  4221\n- _!\n", tag + " @3:1"},
      {"- &a !0\n &b 4\n- x\n", anchor + " @2:1"},
      {"- &a !0\n &b [x]\n- x\n", anchor + " @2:1"},
      // a key of the collection they wait for carries its own
      {"- !0 &a\n  !1 k: v\n- x\n",
       "+SEQ | +MAP &a <!0> | =VAL <!1> :k | =VAL :v | -MAP | =VAL :x | -SEQ"},
      {"- &a !0\n &b !1 k: v\n- x\n",
       "+SEQ | +MAP &a <!0> | =VAL &b <!1> :k | =VAL :v | -MAP | =VAL :x | -SEQ"},
      {"- !0 &a\n  !1 [x]: v\n",
       "+SEQ | +MAP &a <!0> | +SEQ [] <!1> | =VAL :x | -SEQ | =VAL :v | -MAP | -SEQ"},
      {"!0\n!1 [x]: v\n", "+MAP <!0> | +SEQ [] <!1> | =VAL :x | -SEQ | =VAL :v | -MAP"},
      {"&a\n&b [x]: v\n", "+MAP &a | +SEQ [] &b | =VAL :x | -SEQ | =VAL :v | -MAP"},
      {"!0\n!1 [x]\n", tag + " @2:0"},
      // properties on two lines for one scalar
      {"- &a\n ! 4\n- x\n", "+SEQ | =VAL &a <!> :4 | =VAL :x | -SEQ"},
      // a tag alone on its line, then two anchors on the key line: both are the key's, since
      // the collection's properties end their line
      {"\n!\r&tv &a20 : u\"\n", anchor + " @3:4"},
      {"---\n!!str\n&a28str &a10 key10: v\n", anchor + " @3:8"},
      {"!t\n&a k: v\n", "+MAP <!t> | =VAL &a :k | =VAL :v | -MAP"},
      {"!t\n&a\n&b k: v\n", "+MAP &a <!t> | =VAL &b :k | =VAL :v | -MAP"},
      // an anchor waiting on a line of its own, then one on a line whose node is no key: both
      // would name that node (before, the first was kept and given to the next "?" entry)
      {"-2: &ne1\n  &Zo2 !m y\n?\n? ", anchor + " @2:2"},
      {"a: &m\n  &k [x]\n?\n", anchor + " @2:2"},
      {"a: &m\n  &k |\n   x\n?\n", anchor + " @2:2"},
      {"a: &m\n  &k !t [x]: y\n?\n", "+MAP | =VAL :a | +MAP &m | +SEQ [] &k <!t> | =VAL :x | -SEQ "
                                     "| =VAL :y | -MAP | =VAL : | =VAL : | -MAP"},
  });
}
// A key level with this line still awaits its value: properties left from earlier lines are that
// empty value's, so the line's own properties are all the next key's and two anchors or two tags
// there are refused (before, the first went to the empty value).
TEST(Yaml12Verdict, PropertiesOfAnEmptyValueAreNotSharedWithTheNextKey) {
  const std::string anchor = "error: a node may not have more than one anchor";
  check({
      {"k: !\n&a &b \"foo\": x\n", anchor + " @2:3"},
      {"- k: !\n  &a &b foo: x\n", anchor + " @2:5"},
      {"k:\n  !\n!a !b foo: x\n", "error: a node may not have more than one tag @3:3"},
      {"k: &x\n!t !u foo: x\n", "error: a node may not have more than one tag @2:3"},
      {"!!str &a1 \"foo\":\n  !\n&a2tr &a1 \"foo\":\n  !\n&a2 baz : *a1\n", anchor + " @3:6"},
      // one property of each kind on the key, as before
      {"k: !\n&a !t foo: x\n", "+MAP | =VAL :k | =VAL <!> : | =VAL &a <!t> :foo | =VAL :x | -MAP"},
      {"k:\n  &x\n&a \"foo\": x\n", "+MAP | =VAL :k | =VAL &x : | =VAL &a \"foo | =VAL :x | -MAP"},
      {"k: !\n&a foo\n",
       "error: invalid content at block mapping indent level: expected mapping key @2:0"},
  });
}
// A quote inside a plain scalar of a flow collection is a character of that scalar, not the
// start of a quoted one: the search for the collection's end, which tells whether it is a key,
// read "[b'c]: x" on as a quoted text, and accepted it as the value of a key on the same line.
TEST(Yaml12Verdict, AQuoteInsideAFlowPlainScalarStartsNoQuotedText) {
  const std::string inline_block =
      "error: block node cannot appear as inline value; use a new line or a flow node";
  check({
      {"a: [b'c]: x\n", inline_block + " @1:3"},
      {"a: [b\"c]: x\n", inline_block + " @1:3"},
      // also after a blank inside the plain scalar; a quote after "? " or "," still opens one
      {" - 0: [a ' %b]:", inline_block + " @1:6"},
      {"a: [b 'c]: x\n", inline_block + " @1:3"},
      {"[b 'c, d]: x\n", "+MAP | +SEQ [] | =VAL :b 'c | =VAL :d | -SEQ | =VAL :x | -MAP"},
      {"[? 'c]': x]: y\n",
       "+MAP | +SEQ [] | +MAP {} | =VAL 'c] | =VAL :x | -MAP | -SEQ | =VAL :y | -MAP"},
      {"[a, 'c]': x]: y\n",
       "+MAP | +SEQ [] | =VAL :a | +MAP {} | =VAL 'c] | =VAL :x | -MAP | -SEQ | =VAL :y | -MAP"},
      {"[b'c]: x\n", "+MAP | +SEQ [] | =VAL :b'c | -SEQ | =VAL :x | -MAP"},
      {"a: [ b'c ]\n", "+MAP | =VAL :a | +SEQ [] | =VAL :b'c | -SEQ | -MAP"},
      // quotes that start a node still hide the brackets they hold
      {"[b'c, 'd]']: x\n", "+MAP | +SEQ [] | =VAL :b'c | =VAL 'd] | -SEQ | =VAL :x | -MAP"},
      {"{\"a\":'b]'}: x\n", "+MAP | +MAP {} | =VAL \"a | =VAL 'b] | -MAP | =VAL :x | -MAP"},
  });
}

// A %TAG prefix may open with a "%" escape: it is a tag character (ns-tag-char holds every
// ns-uri-char but "!" and the flow indicators, escapes included).
TEST(Yaml12Verdict, ATagPrefixOpensWithAnEscape) {
  check({
      {"%TAG ! %05:\n--- !c\n", "=VAL <%05:c> :"},
      {"%TAG !e! %41b/\n--- !e!c x\n", "=VAL <%41b/c> :x"},
      {"%TAG ! %4:\n--- !c\n",
       "error: tag prefix contains character not allowed in URI at byte offset 0 @1:0"},
  });
}

// After a complete "?" key, a flow collection key with properties is the next key, as one
// without them always was.
TEST(Yaml12Verdict, APropertiedFlowKeyAfterAnExplicitKey) {
  check({
      {"? -\n!  {Z }:\n#4s", "+MAP | +SEQ | =VAL : | -SEQ | =VAL : | +MAP {} <!> | =VAL :Z | =VAL "
                             ": | -MAP | =VAL : | -MAP"},
      {"? a\n&x [b]: c\n",
       "+MAP | =VAL :a | =VAL : | +SEQ [] &x | =VAL :b | -SEQ | =VAL :c | -MAP"},
      {"? a\n! {Z}: v\n",
       "+MAP | =VAL :a | =VAL : | +MAP {} <!> | =VAL :Z | =VAL : | -MAP | =VAL :v | -MAP"},
      // the "?" key's own properties stay with that empty key (before, they went to the next
      // key's value, or made it a second tag or anchor)
      {"? !\n!- []: !\n", "+MAP | =VAL <!> : | =VAL : | +SEQ [] <!-> | -SEQ | =VAL <!> : | -MAP"},
      {"? !\n!t []: x\n", "+MAP | =VAL <!> : | =VAL : | +SEQ [] <!t> | -SEQ | =VAL :x | -MAP"},
      {"? !\n!t k: !\n", "+MAP | =VAL <!> : | =VAL : | =VAL <!t> :k | =VAL <!> : | -MAP"},
      {"? &b\n&a []: &c\n", "+MAP | =VAL &b : | =VAL : | +SEQ [] &a | -SEQ | =VAL &c : | -MAP"},
      {"? &b\n&a k: x\n", "+MAP | =VAL &b : | =VAL : | =VAL &a :k | =VAL :x | -MAP"},
      {"? !\n[]: !\n", "+MAP | =VAL <!> : | =VAL : | +SEQ [] | -SEQ | =VAL <!> : | -MAP"},
      {"? !\n!t\n[]: x\n", "error: node property is not indented enough for this context @2:0"},
      {"? !\n  !t []: x\n",
       "+MAP | +MAP <!> | +SEQ [] <!t> | -SEQ | =VAL :x | -MAP | =VAL : | -MAP"},
      // no key: still refused
      {"? a\n! x\n",
       "error: invalid content at block mapping indent level: expected mapping key @2:0"},
      {"? a\n! [x]\n",
       "error: invalid content at block mapping indent level: expected mapping key @2:2"},
  });
}
