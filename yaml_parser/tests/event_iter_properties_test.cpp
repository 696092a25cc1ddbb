// Tag and anchor scanners and the property line steps: what each records (pending, reserved,
// the pushed-back rest of the line) and every refusal with its message and position.
#include "event_iter/properties.hpp"
#include "event_iter/state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace yaml_parser;
namespace props = yaml_parser::event_iter::properties;

namespace {

// Expected errors are built whole, so a test compares one complete Error value instead of picking
// out single fields.
Error syntax(std::string message, Pos pos) {
  return Error{std::move(message), pos, ErrorKind::Syntax};
}

TEST(Properties, TagSuffixAndHandles) {
  struct Suffix {
    std::string text;
    std::size_t length;
  };
  // The length is how many leading bytes can belong to a suffix. An escape counts only when
  // complete: "a%2Fb x" gives 1 + 3 + 1 = 5 and stops at the space, while "a%2" gives 1 because
  // the scan stops before the unfinished "%2". A comma, a brace, a "!" and a non-ASCII byte also
  // end the suffix. Stopping is not an error here; the caller decides what the rest means.
  const std::vector<Suffix> suffixes = {
      {"str", 3},
      {"a%2Fb x", 5},
      {"a%2", 1},
      {"a,b", 1},
      {"!x", 0},
      {"", 0},
      {"\xC3\xA9", 0},
      {"a{b", 1},
      {"a!b", 1},
      {"%41%4", 3},
      {"#;/?:@&=+$_.~*'()", 17},
  };
  for (const auto& c : suffixes)
    EXPECT_EQ(props::scan_tag_suffix(c.text), c.length) << c.text;

  // Between its two "!" a named handle takes ASCII letters, digits and hyphens. "!" and "!!" are
  // valid without a name.
  for (const char* handle : {"!", "!!", "!e!", "!a-1Z!", "!-!"}) {
    EXPECT_TRUE(props::is_valid_tag_handle(handle)) << handle;
  }
  // An underscore is refused in a handle although the suffix scan above accepts it, so the two
  // character sets must not be merged. "!!!" fails because a "!" cannot be the name between the
  // outer two.
  for (const char* handle : {"", "ab", "!e", "e!", "!e!!", "!!!", "!_!", "!a b!", "!\xC3\xA9!"}) {
    EXPECT_FALSE(props::is_valid_tag_handle(handle)) << handle;
  }
}

TEST(Properties, ScanTag) {
  struct Case {
    std::string from; ///< the text from the "!"
    std::string tag;  ///< empty: `error` is expected
    // Bytes taken after the leading "!", which is itself not counted: "!!str" gives 4 although the
    // tag is 5 bytes long. For a verbatim tag the angle brackets count too, so the 12-byte URI in
    // "!<tag:x,2000:a>" gives 14.
    std::size_t length = 0;
    std::string error = {};
  };
  // When nothing usable follows the "!", as in "!%zz", the scan succeeds with the bare "!" and
  // length 0 and leaves the rest to the caller. A named or "!!" handle without a suffix is an
  // error instead. In "!a!b!c" the handle is "!a!" and the suffix ends before the third "!". Byte
  // offsets inside the messages count from the start of the URI, so the space in "!<a b>" is at
  // offset 1, while the error's position remains that of the "!".
  const std::vector<Case> cases = {
      {"!", "!", 0},
      {"! a", "!", 0},
      {"!%zz", "!", 0},
      {"!\"x\"", "!", 0},
      {"!!str a", "!!str", 4},
      {"!local a", "!local", 5},
      {"!e!x a", "!e!x", 3},
      {"!a%2Fb", "!a%2Fb", 5},
      {"!foo[x]", "!foo", 3},
      {"!t\"x\"", "!t", 1},
      {"!a!b!c", "!a!b", 3},
      {"!<tag:x,2000:a> b", "tag:x,2000:a", 14},
      {"!<!x>", "!x", 4},
      {"!<%41>", "%41", 5},
      {"!<a[],!>", "a[],!", 7},
      {"!!", "", 0, "shorthand tag requires a non-empty suffix"},
      {"!! x", "", 0, "shorthand tag requires a non-empty suffix"},
      {"!e! x", "", 0, "shorthand tag requires a non-empty suffix"},
      {"!e!", "", 0, "shorthand tag requires a non-empty suffix"},
      {"!<> b", "", 0, "verbatim tag URI must not be empty"},
      {"!<9x> b", "", 0,
       "verbatim tag must begin with '!' (local tag) or be a valid URI (global tag)"},
      {"!<!>", "", 0,
       "verbatim tag must begin with '!' (local tag) or be a valid URI (global tag)"},
      {"!<ab", "", 0, "verbatim tag missing closing '>'"},
      {"!<", "", 0, "verbatim tag missing closing '>'"},
      {"!<a b>", "", 0,
       "verbatim tag URI contains character not allowed by YAML 1.2 \xC2\xA7"
       "6.8.1 at byte offset 1"},
      {"!<ab\xC3\xA9>", "", 0,
       "verbatim tag URI contains character not allowed by YAML 1.2 \xC2\xA7"
       "6.8.1 at byte offset 2"},
      {"!<a%zz>", "", 0, "verbatim tag URI contains invalid percent-encoding at byte offset 1"},
      {"!<a%4>", "", 0, "verbatim tag URI contains invalid percent-encoding at byte offset 1"},
  };
  // The three fields differ from each other and from a document start, so an error that mixed them
  // up or ignored the given position would not match.
  const Pos at{10, 2, 3};
  for (const auto& c : cases) {
    const std::string_view from = c.from;
    // The scanner gets the text after the "!" and the text from the "!" on, both as views of one
    // string. The second lets it return a tag that includes the "!" without copying.
    const auto result = props::scan_tag(from.substr(1), from, at);
    // An empty tag in the table marks a row that expects an error. The ASSERT on the held
    // alternative has to come before std::get, which throws when the variant holds the other one.
    if (c.tag.empty()) {
      ASSERT_TRUE(std::holds_alternative<Error>(result)) << c.from;
      EXPECT_EQ(std::get<Error>(result), syntax(c.error, at)) << c.from;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<props::ScannedTag>(result)) << c.from;
    const auto& tag = std::get<props::ScannedTag>(result);
    EXPECT_EQ(tag.tag, c.tag) << c.from;
    EXPECT_EQ(tag.length, c.length) << c.from;
    // the tag refers to the scanned text
    EXPECT_TRUE(tag.tag.data() >= from.data() && tag.tag.data() < from.data() + from.size())
        << c.from;
  }
}

TEST(Properties, TagLengthLimits) {
  const Pos at{0, 1, 0};
  // The scanned tag refers to the argument string, often a temporary that dies at the end of the
  // calling expression. The checks below read just the length or the error within that same
  // expression; keeping the result for later would leave its view dangling.
  const auto scan = [&](const std::string& from) {
    return props::scan_tag(std::string_view(from).substr(1), from, at);
  };
  const auto length_of = [](const std::variant<props::ScannedTag, Error>& r) {
    return std::get<props::ScannedTag>(r).length;
  };
  const Error too_long = syntax("tag exceeds maximum length of 4096 bytes", at);
  // What counts towards the 4096 bytes depends on the form. After "!" or "!!" it is the suffix
  // alone, so "!!" plus 4096 letters passes with length 4097. A named handle uses up part of the
  // limit: "!e!" leaves room for 4094 letters, since "e!" takes two.
  EXPECT_EQ(length_of(scan("!" + std::string(4096, 'a'))), 4096u);
  EXPECT_EQ(std::get<Error>(scan("!" + std::string(4097, 'a'))), too_long);
  EXPECT_EQ(length_of(scan("!!" + std::string(4096, 'a'))), 4097u);
  EXPECT_EQ(std::get<Error>(scan("!!" + std::string(4097, 'a'))), too_long);
  EXPECT_EQ(length_of(scan("!e!" + std::string(4094, 'a'))), 4096u);
  EXPECT_EQ(std::get<Error>(scan("!e!" + std::string(4095, 'a'))), too_long);
  // For a verbatim tag the limit applies to the URI without its brackets: "a" plus 4095 letters is
  // exactly 4096, and the two brackets bring the length to 4098. One more letter is refused with a
  // message of its own.
  EXPECT_EQ(length_of(scan("!<a" + std::string(4095, 'b') + ">")), 4098u);
  EXPECT_EQ(std::get<Error>(scan("!<a" + std::string(4096, 'b') + ">")),
            syntax("verbatim tag URI exceeds maximum length of 4096 bytes", at));
}

TEST(Properties, ScanAnchorName) {
  const Pos at{20, 3, 5};
  // Folds both outcomes into one string, so a name that unexpectedly fails shows its message in
  // the test output instead of throwing from std::get.
  const auto name = [&](std::string_view text) {
    const auto r = props::scan_anchor_name(text, at);
    return std::holds_alternative<std::string_view>(r) ? std::string(std::get<std::string_view>(r))
                                                       : "error: " + std::get<Error>(r).message;
  };
  EXPECT_EQ(name("a b"), "a");
  EXPECT_EQ(name("a,b"), "a");
  EXPECT_EQ(name("a[b"), "a");
  EXPECT_EQ(name("a}"), "a");
  EXPECT_EQ(name("a\tb"), "a");
  // Indicators such as ":", "#", "&", "*" and "!" are ordinary characters inside an anchor name,
  // as are multi-byte ones. Whitespace and the flow indicators tested above end it.
  EXPECT_EQ(name("\xC3\xA9:x#&*!\xF0\x9F\x98\x80 y"), "\xC3\xA9:x#&*!\xF0\x9F\x98\x80");
  EXPECT_EQ(name("a\xEF\xBB\xBF"), "a"); // U+FEFF is no ns-char
  for (const char* empty : {"", " a", "{", ",", "\x01"}) {
    // The expected value is wrapped in the scanner's own variant type, so the comparison covers
    // which alternative is held as well as its content.
    EXPECT_EQ(props::scan_anchor_name(empty, at),
              (std::variant<std::string_view, Error>(syntax("anchor name must not be empty", at))))
        << empty;
  }

  const std::string at_limit(1024, 'a');
  EXPECT_EQ(name(at_limit + " x"), at_limit);
  const std::string message = "anchor name exceeds maximum length of 1024 bytes";
  // The given position is that of the "&", so the name starts one byte and one column later. The
  // error points just past the last permitted byte: offset 20 + 1 + 1024 = 1045 and column 5 + 1 +
  // 1024 = 1030.
  EXPECT_EQ(std::get<Error>(props::scan_anchor_name(std::string(1025, 'a'), at)),
            syntax(message, {20 + 1025, 3, 5 + 1 + 1024}));
  // 512 two-byte characters fill the limit exactly
  std::string wide;
  for (int i = 0; i < 512; ++i)
    wide += "\xC3\xA9";
  EXPECT_EQ(name(wide), wide);
  // one more byte in front: the last character straddles the limit and still counts in the column
  EXPECT_EQ(std::get<Error>(props::scan_anchor_name("a" + wide, at)),
            syntax(message, {20 + 1025, 3, 5 + 1 + 513}));
  EXPECT_EQ(std::get<Error>(props::scan_anchor_name(wide + "\xC3\xA9", at)),
            syntax(message, {20 + 1025, 3, 5 + 1 + 512}));
}

// ---- the property line steps ----

// An iterator inside a document over a copy of `text`, with the steps run one after another by
// the test.
struct Harness {
  // The member order matters: source is declared before the iterator and so is built first, which
  // gives the iterator a finished string to borrow. Copying or moving a Harness would leave the
  // new iterator referring to the old object's text.
  explicit Harness(std::string text) : source(std::move(text)), it(source) {
    it.state = IterState::InDocument;
  }

  // An empty optional means that the step succeeded; its effects are then read from the iterator's
  // fields.
  std::optional<Error> anchor() { return it.handle_anchor_property_line(); }
  std::optional<Error> tag() { return it.handle_tag_property_line(); }

  /// The next line as "content@offset:line:column/indent", or "none".
  std::string next_line() const {
    // The line is peeked at and not consumed, so looking at it between two steps does not change
    // what the next step reads.
    const Line* line = it.lexer.buf.peek_next();
    if (!line)
      return "none";
    return std::string(line->content) + "@" + std::to_string(line->pos.byte_offset) + ":" +
           std::to_string(line->pos.line) + ":" + std::to_string(line->pos.column) + "/" +
           std::to_string(line->indent);
  }

  std::string source; ///< the iterator borrows it
  EventIter it;
};

// The span is printed as start.end in byte offsets with the end exclusive: the anchor in "  &a"
// gives "2.4", which covers the "&" as well as the name.
std::string describe(const std::optional<PendingAnchor>& a) {
  if (!a)
    return "none";
  return std::string(a->state == PropertyState::Inline ? "inline " : "standalone ") +
         std::string(a->name) + "@" + std::to_string(a->span.start) + "." +
         std::to_string(a->span.end);
}

std::string describe(const std::optional<PendingTag>& t) {
  if (!t)
    return "none";
  return std::string(t->state == PropertyState::Inline ? "inline " : "standalone ") +
         std::string(t->tag.view()) + "@" + std::to_string(t->span.start) + "." +
         std::to_string(t->span.end);
}

TEST(PropertyLines, InlineAnchorPushesTheRestBack) {
  Harness h("  &a  x\n");
  EXPECT_EQ(h.anchor(), std::nullopt);
  EXPECT_EQ(describe(h.it.pending_anchor), "inline a@2.4");
  EXPECT_EQ(h.next_line(), "x@6:1:6/6");
  // The lexer has already passed the whole first line (7 bytes and the break, so offset 8),
  // although "x" still waits in the buffer. Its position therefore does not tell where the next
  // line to be read begins.
  EXPECT_EQ(h.it.lexer.current_pos, (Pos{8, 2, 0}));
  EXPECT_FALSE(h.it.inline_mapping_indent);
  EXPECT_EQ(h.it.state, IterState::InDocument);

  // columns count characters, offsets bytes
  Harness wide("\xC3\xA9: &\xC3\xA9\xC3\xA9 x\n");
  // The buffered full line is replaced by its tail from the "&" on, as if the key before it had
  // been read. The "&" is at byte 4 but column 3, since the first character takes two bytes. After
  // it come two 2-byte characters and a space, which puts "x" at byte 4 + 1 + 4 + 1 = 10 and
  // column 3 + 1 + 2 + 1 = 7.
  wide.it.lexer.buf.consume_next();
  wide.it.lexer.prepend_inline_line(
      Line{std::string_view(wide.source).substr(4, 7), 4, 3, Pos{4, 1, 3}, BreakKind::Lf});
  EXPECT_EQ(wide.anchor(), std::nullopt);
  EXPECT_EQ(describe(wide.it.pending_anchor), "inline \xC3\xA9\xC3\xA9@4.9");
  EXPECT_EQ(wide.next_line(), "x@10:1:7/7");
}

TEST(PropertyLines, StandaloneAnchor) {
  Harness h("&a\nx\n");
  EXPECT_EQ(h.anchor(), std::nullopt);
  EXPECT_EQ(describe(h.it.pending_anchor), "standalone a@0.2");
  EXPECT_EQ(h.next_line(), "x@3:2:0/0");

  // a comment after the property comes back as a comment line, so it reaches the stream
  Harness c("&a # c\n");
  EXPECT_EQ(c.anchor(), std::nullopt);
  EXPECT_EQ(describe(c.it.pending_anchor), "standalone a@0.2");
  EXPECT_EQ(c.next_line(), "# c@3:1:3/3");
  EXPECT_TRUE(c.it.lexer.is_comment_line());
}

TEST(PropertyLines, InlineMappingIndent) {
  struct Case {
    std::string text;
    std::optional<std::size_t> indent;
  };
  // The recorded indent is the column of the property, not of the key behind it: in "  &a k: v"
  // the key is at column 5 but the value is 2. A flow collection records it even without a ":"
  // after it, whereas a plain or quoted scalar does so only as a key.
  const std::vector<Case> cases = {
      {"  &a k: v", 2},    {"  &a [x]", 2},          {"  &a {x: y}", 2},
      {"  &a !t k: v", 2}, {"  &a x", std::nullopt}, {"  &a 'k'", std::nullopt},
      {"  !t k: v", 2},    {"  !t [x]", 2},          {"  !t x", std::nullopt},
  };
  for (const auto& c : cases) {
    Harness h(c.text);
    // The texts all start with two spaces, so index 2 holds the "&" or "!" that selects the step.
    EXPECT_EQ(c.text[2] == '&' ? h.anchor() : h.tag(), std::nullopt) << c.text;
    EXPECT_EQ(h.it.inline_mapping_indent, c.indent) << c.text;
  }
  // An indent that is already set wins: it stays 1 although this property stands at column 4.
  Harness kept("    &a k: v");
  kept.it.inline_mapping_indent = 1;
  EXPECT_EQ(kept.anchor(), std::nullopt);
  EXPECT_EQ(kept.it.inline_mapping_indent, 1u);
}

TEST(PropertyLines, RequiredIndentOfStandaloneProperties) {
  struct Case {
    CollectionEntry entry;
    std::string text;
    bool accepted;
  };
  const CollectionEntry value_of_key{CollectionKind::Mapping, 1, 1, 0};
  const CollectionEntry awaiting_key{CollectionKind::Mapping, 0, 1, 2};
  const CollectionEntry sequence{CollectionKind::Sequence, 1, 0, 0};
  // The property must stand strictly to the right of a column set by the enclosing entry. With
  // awaiting_key, column 3 passes and column 2 does not; with the other two entries, column 1 is
  // already enough and column 0 is refused.
  const std::vector<Case> cases = {
      {value_of_key, "&a", false},
      {value_of_key, "  &a", true},
      {value_of_key, "!t", false},
      {value_of_key, " !t", true},
      // level with the keys a property on its own line could only go to a key, whose
      // properties stand on its own line
      {awaiting_key, "   &a", true},
      {awaiting_key, "  &a", false},
      {awaiting_key, " &a", false},
      {awaiting_key, " !t", false},
      {sequence, "&a", false},
      {sequence, " &a", true},
      // an inline property is not checked here
      {value_of_key, "&a x", true},
  };
  for (const auto& c : cases) {
    Harness h(c.text + "\n");
    // The enclosing collection is pushed straight onto the stack, so the check runs without
    // parsing a parent first.
    h.it.stack.push_back(c.entry);
    const bool is_anchor = c.text.find('&') != std::string::npos;
    const auto error = is_anchor ? h.anchor() : h.tag();
    if (c.accepted) {
      EXPECT_EQ(error, std::nullopt) << c.text;
      continue;
    }
    // One number serves as both offset and column, because only spaces precede the property on the
    // first line.
    const std::size_t col = c.text.find_first_not_of(' ');
    EXPECT_EQ(error, syntax("node property is not indented enough for this context", {col, 1, col}))
        << c.text;
    EXPECT_EQ(h.it.state, IterState::Done) << c.text;
  }
}

TEST(PropertyLines, AnchorMoves) {
  {
    // a standalone anchor goes to the mapping, the inline one to its first key
    Harness h("&m\n&k key: v\n");
    EXPECT_EQ(h.anchor(), std::nullopt);
    EXPECT_EQ(h.anchor(), std::nullopt);
    ASSERT_TRUE(h.it.collection_anchor);
    EXPECT_EQ(h.it.collection_anchor->first, "m");
    EXPECT_EQ(h.it.collection_anchor->second, (Span{0, 2}));
    EXPECT_EQ(describe(h.it.pending_anchor), "inline k@3.5");
    // Zero is a real value here, the column of "&k", and differs from an unset indent.
    EXPECT_EQ(h.it.inline_mapping_indent, 0u);
    EXPECT_EQ(h.next_line(), "key: v@6:2:3/3");
  }
  {
    // an inline anchor followed by a standalone tag line: the anchor waits for the collection
    Harness h("&a !t\n");
    EXPECT_EQ(h.anchor(), std::nullopt);
    EXPECT_EQ(h.tag(), std::nullopt);
    EXPECT_EQ(describe(h.it.pending_tag), "standalone !t@3.5");
    // The anchor is moved and not copied. If it stayed pending as well, the same name would be
    // held for two nodes.
    EXPECT_FALSE(h.it.pending_anchor);
    ASSERT_TRUE(h.it.collection_anchor);
    EXPECT_EQ(h.it.collection_anchor->first, "a");
  }
  {
    // an inline tag followed by a standalone anchor line: the tag waits for the collection
    Harness h("!t &a\n");
    EXPECT_EQ(h.tag(), std::nullopt);
    EXPECT_EQ(h.anchor(), std::nullopt);
    EXPECT_EQ(describe(h.it.pending_anchor), "standalone a@3.5");
    EXPECT_FALSE(h.it.pending_tag);
    ASSERT_TRUE(h.it.collection_tag);
    EXPECT_EQ(*h.it.collection_tag, "!t");
    // A waiting tag keeps its text and its span in two separate fields, while a waiting anchor
    // holds both in one pair. Code that sets or clears a waiting tag has to treat the two
    // together.
    EXPECT_EQ(h.it.collection_tag_loc, (Span{0, 2}));
  }
}

TEST(PropertyLines, Refusals) {
  struct Case {
    std::string text;
    int steps; ///< property lines read before the failing one
    Error error;
  };
  const std::string two_anchors = "a node may not have more than one anchor";
  const std::string two_tags = "a node may not have more than one tag";
  const std::string separate = "tag must be separated from node content by whitespace";
  const std::string sequence =
      "block sequence indicator cannot appear inline after a node property";
  const std::vector<Case> cases = {
      {"&", 0, syntax("anchor name must not be empty", {0, 1, 0})},
      {"  & x", 0, syntax("anchor name must not be empty", {2, 1, 2})},
      {"&a &b x", 1, syntax(two_anchors, {3, 1, 3})},
      {"&m\n&k x", 1, syntax(two_anchors, {3, 2, 0})},
      {"&m\n&k 'x'", 1, syntax(two_anchors, {3, 2, 0})},
      // a tag alone on its line does not make the key line's first anchor the mapping's: a
      // collection's properties end their line
      {"!t\n&a &b k: v", 2, syntax(two_anchors, {6, 2, 3})},
      // two standalone anchors would name the same node
      {"&a\n&b\nx", 1, syntax(two_anchors, {3, 2, 0})},
      {"&a\n&b # c", 1, syntax(two_anchors, {3, 2, 0})},
      {"&a - x", 0, syntax(sequence, {3, 1, 3})},
      {"&a -", 0, syntax(sequence, {3, 1, 3})},
      {"!t - x", 0, syntax(sequence, {3, 1, 3})},
      {"!a !b x", 1, syntax(two_tags, {3, 1, 3})},
      {"!a\n!b\nx", 1, syntax(two_tags, {3, 2, 0})},
      {"!a\n!b x", 1, syntax(two_tags, {3, 2, 0})},
      {"!foo[x]", 0, syntax(separate, {0, 1, 0})},
      // what the tag's characters do not take (a quote, a letter past ASCII) is content
      {"!t\"x\"", 0, syntax(separate, {0, 1, 0})},
      {"!7\xC6\x85", 0, syntax(separate, {0, 1, 0})},
      {"&a[1]", 0, syntax("anchor must be separated from node content by whitespace", {0, 1, 0})},
      {"!foo,x", 0, syntax(separate, {0, 1, 0})},
      {"!%zz", 0, syntax(separate, {0, 1, 0})},
      {"!<x>y", 0, syntax(separate, {0, 1, 0})},
      {"!<x>:y", 0, syntax(separate, {0, 1, 0})},
      {"!<x>\"y\"", 0, syntax(separate, {0, 1, 0})},
      {"!e!x a", 0, syntax("undefined tag handle: !e!", {0, 1, 0})},
      {" !!%C3%A9 x", 0,
       syntax("resolved tag contains character not allowed in URI at byte offset 18", {1, 1, 1})},
      {"!<> b", 0, syntax("verbatim tag URI must not be empty", {0, 1, 0})},
      {"!<ab", 0, syntax("verbatim tag missing closing '>'", {0, 1, 0})},
  };
  for (const auto& c : cases) {
    Harness h(c.text + "\n");
    std::optional<Error> error;
    // Runs the preparing steps and then the failing one, steps + 1 in total, and stops at the
    // first error so that a finished iterator is not driven further. An inline property leaves its
    // rest as the next line, so "&a &b x" needs two rounds although it is one line of source.
    for (int i = 0; i <= c.steps && !error; ++i) {
      const Line* line = h.it.lexer.buf.peek_next();
      ASSERT_NE(line, nullptr) << c.text;
      // A line may still carry its leading blanks, so the property character has to be searched
      // for before the matching step can be chosen.
      const std::size_t first = line->content.find_first_not_of(" \t");
      error = line->content[first] == '&' ? h.anchor() : h.tag();
      if (i < c.steps) {
        EXPECT_EQ(error, std::nullopt) << c.text << " step " << i;
      }
    }
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(h.it.state, IterState::Done) << c.text;
  }
}

// The first anchor waits for a mapping that this line's key opens; a node here that is no key
// (a flow collection, an alias, a block scalar, a scalar after a tag) would be the one it names.
TEST(PropertyLines, SecondAnchorAllowedOnlyOnAKeyOfTheWaitingCollection) {
  for (const char* rest : {"[x]", "{x: y}", "!t x", "*x", "|", ">"}) {
    Harness h(std::string("&m\n&k ") + rest + "\n");
    EXPECT_EQ(h.anchor(), std::nullopt) << rest;
    EXPECT_EQ(h.anchor(), syntax("a node may not have more than one anchor", {3, 2, 0})) << rest;
  }
  // A flow collection counts as a key here only when a ":" follows it: "[x]: v" is accepted and
  // "[x]" above is not. The decision also looks past a further property, as "!t x: y" shows. It
  // must be made while the second anchor is read, because that is when the first one is either
  // moved to the collection or refused.
  for (const char* rest : {"k: v", "[x]: v", "{x: y}: z", "!t x: y", "'k': v"}) {
    Harness h(std::string("&m\n&k ") + rest + "\n");
    EXPECT_EQ(h.anchor(), std::nullopt) << rest;
    EXPECT_EQ(h.anchor(), std::nullopt) << rest;
    EXPECT_EQ(h.it.collection_anchor->first, "m") << rest;
    EXPECT_EQ(describe(h.it.pending_anchor), "inline k@3.5") << rest;
  }
}

TEST(PropertyLines, Tags) {
  struct Case {
    std::string text;
    std::string pending; ///< describe() of the pending tag
    std::string next;    ///< next_line()
  };
  // The escape in "!!a%2Fb" is decoded in the resolved tag, yet the span still covers the 7 bytes
  // written. After a verbatim tag a "#" may follow the ">" directly and starts a comment, which
  // makes the tag standalone; a letter in that place is refused in the Refusals test.
  const std::vector<Case> cases = {
      {"!!str a", "inline tag:yaml.org,2002:str@0.5", "a@6:1:6/6"},
      {"!local a", "inline !local@0.6", "a@7:1:7/7"},
      {"! a", "inline !@0.1", "a@2:1:2/2"},
      {"!<tag:x,2000:a> b", "inline tag:x,2000:a@0.15", "b@16:1:16/16"},
      {"!<!x>\tb", "inline !x@0.5", "b@6:1:6/6"},
      {"!t \"x\"", "inline !t@0.2", "\"x\"@3:1:3/3"},
      {"!!a%2Fb x", "inline tag:yaml.org,2002:a/b@0.7", "x@8:1:8/8"},
      {"!e!a b", "inline tag:e,2000:a@0.4", "b@5:1:5/5"},
      {"!t", "standalone !t@0.2", "none"},
      {"  !t # c", "standalone !t@2.4", "# c@5:1:5/5"},
      {"!<x>#c", "standalone x@0.4", "#c@4:1:4/4"},
  };
  for (const auto& c : cases) {
    Harness h(c.text + "\n");
    // Registers the handle as a directive would, so "!e!a" resolves to "tag:e,2000:a". Without
    // this entry the step would fail with an undefined handle.
    h.it.directive_scope.tag_handles.emplace("!e!", "tag:e,2000:");
    EXPECT_EQ(h.tag(), std::nullopt) << c.text;
    EXPECT_EQ(describe(h.it.pending_tag), c.pending) << c.text;
    EXPECT_EQ(h.next_line(), c.next) << c.text;
  }
  // local and verbatim tags refer to the source
  Harness local("!local a\n");
  EXPECT_EQ(local.tag(), std::nullopt);
  EXPECT_TRUE(local.it.pending_tag->tag.is_view());
}

TEST(PropertyLines, StandaloneThenInlineTag) {
  // the standalone tag goes to the mapping, the inline one to its first key
  Harness h("!a\n!b k: v\n");
  EXPECT_EQ(h.tag(), std::nullopt);
  EXPECT_EQ(h.tag(), std::nullopt);
  ASSERT_TRUE(h.it.collection_tag);
  EXPECT_EQ(*h.it.collection_tag, "!a");
  EXPECT_EQ(h.it.collection_tag_loc, (Span{0, 2}));
  EXPECT_EQ(describe(h.it.pending_tag), "inline !b@3.5");
  EXPECT_EQ(h.it.inline_mapping_indent, 0u);
  EXPECT_EQ(h.next_line(), "k: v@6:2:3/3");
}

TEST(PropertyLines, ErrorsBeforeTakingLeaveTheLine) {
  Harness h("!e!x a\n");
  EXPECT_TRUE(h.tag());
  // The handle is resolved before the line is taken, so the position is still the start of the
  // document. In a successful step it has moved past the line.
  EXPECT_EQ(h.it.lexer.current_pos, (Pos{0, 1, 0}));
  Harness wrong("x\n");
  // Calling the step on a line that has no anchor breaks its precondition. It is answered with an
  // ordinary error that also ends the iteration.
  EXPECT_EQ(wrong.anchor(), syntax("anchor property line called without an anchor", {0, 1, 0}));
  EXPECT_EQ(wrong.it.state, IterState::Done);
}

} // namespace
