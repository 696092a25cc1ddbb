// Plain scalars: the first-character test, the block and flow line scans (against a plain
// character-by-character model of the same rules), trailing comments, and the scanner: folding,
// where a scalar ends, the lexer slots it fills, and every error with its message, position and
// kind.
#include "chars/chars.hpp"
#include "lexer/lexer.hpp"
#include "lexer/plain/plain.hpp"
#include "lines/lines.hpp"
#include "yaml_parser/pos.hpp"
#include "yaml_parser/utf8.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace yaml_parser;
using lexer::plain::extract_trailing_comment;
using lexer::plain::ns_plain_first_block;
using lexer::plain::peek_plain_scalar_first_line;
using lexer::plain::scan_plain_line_block;
using lexer::plain::scan_plain_line_flow;

namespace {

// 2-, 3- and 4-byte characters.
const std::string e_acute = "\xC3\xA9";      // U+00E9
const std::string euro = "\xE2\x82\xAC";     // U+20AC
const std::string grin = "\xF0\x9F\x98\x80"; // U+1F600
// Ends a plain scalar with a message of its own, "invalid character", instead of the non-printable
// one, yet it is accepted inside a comment.
const std::string bom = "\xEF\xBB\xBF";      // U+FEFF
const std::string c1 = "\xC2\x80";           // U+0080, not printable
// Stays inside the text: the scans do not treat it as a line break.
const std::string nel = "\xC2\x85";          // U+0085, printable

// Passes the whole text beside its first character, because '-', '?' and ':' are decided by the
// character after them. The rows are non-empty, since there must be a first character to decode.
bool first_ok(const std::string& text) {
  return ns_plain_first_block(utf8::decode(text, 0).code_point, text);
}

// '-', '?' and ':' may start a scalar when a non-blank, allowed character follows directly: "-x"
// passes, while "-" alone, "- x" and '-' before U+FEFF fail. The other indicators, blanks,
// controls, U+FEFF and U+FFFE are refused whatever follows.
TEST(PlainFirstChar, Table) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {":x", true},          {"-x", true},       {"?x", true},
      {"-" + e_acute, true}, {"-", false},       {": x", false},
      {"- x", false},        {"?\t", false},     {"-" + bom, false},
      {"-\x01", false},      {"#x", false},      {"|", false},
      {">", false},          {"!t", false},      {"&a", false},
      {"*a", false},         {"%x", false},      {"@x", false},
      {"`x", false},         {"\"x", false},     {"'x", false},
      {",x", false},         {"[x", false},      {"]x", false},
      {"{x", false},         {"}x", false},      {" x", false},
      {"\tx", false},        {bom + "x", false}, {c1, false},
      {"\x7F", false},       {"\x01", false},    {nel, true},
      {"a", true},           {"~", true},        {"=", true},
      {e_acute, true},       {grin, true},       {"\xEF\xBF\xBE", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(first_ok(text), expected) << text;
}

// One text with the result expected from each scan, so that a row shows directly where block and
// flow rules part.
struct ScanCase {
  std::string text;
  std::string block;
  std::string flow;
};

// Both scans return the start of the text up to its last accepted non-blank character, so leading
// blanks stay and trailing ones go. They stop at a '#' after a blank, at a character that is not
// allowed, and at a colon that ends a key. The flow scan also stops at ',', '[', ']', '{' and '}':
// "a[1], {b}" is whole in block context and "a" in flow.
TEST(PlainLineScan, Table) {
  const std::vector<ScanCase> cases = {
      {"12:30:45", "12:30:45", "12:30:45"},
      {"a :b c", "a :b c", "a :b c"},
      {"a:", "a", "a"},
      {"a: b", "a", "a"},
      {"a:\tb", "a", "a"},
      {"a #b", "a", "a"},
      {"a\t#b", "a", "a"},
      {"a#b", "a#b", "a#b"},
      {"#a", "#a", "#a"},
      {":x", ":x", ":x"},
      {"a[1], {b}", "a[1], {b}", "a"},
      {"a:b", "a:b", "a:b"},
      {"a:,b", "a:,b", "a"},
      {"a:]", "a:]", "a"},
      {"a b ]", "a b ]", "a b"},
      {"a   ", "a", "a"},
      {"a \t ", "a", "a"},
      {"   ", "", ""},
      {"", "", ""},
      {"a\tb", "a\tb", "a\tb"},
      {"a\x01"
       "b",
       "a", "a"},
      {"a\x7F"
       "b",
       "a", "a"},
      {std::string("a\0b", 3), "a", "a"},
      {"a" + c1 + "b", "a", "a"},
      {"a" + nel + "b", "a" + nel + "b", "a" + nel + "b"},
      {"a" + bom + "b", "a", "a"},
      {"ab\xEF\xBF\xBE"
       "c",
       "ab", "ab"},
      {"a:" + nel, "a:" + nel, "a:" + nel},
      {"a:" + bom, "a", "a:"}, // flow: ":" is text unless a blank or indicator follows
      {"a:\x01", "a", "a:"},
      {e_acute + euro + grin + ":x #y", e_acute + euro + grin + ":x", e_acute + euro + grin + ":x"},
      // Runs longer than eight bytes go through the word-at-a-time path.
      {"abcdefghijklmnop: q", "abcdefghijklmnop", "abcdefghijklmnop"},
      {"abcdefgh#ijklmnop", "abcdefgh#ijklmnop", "abcdefgh#ijklmnop"},
      {"abcdefg #ijklmnop", "abcdefg", "abcdefg"},
      {"abcdefghijklmnopqrst\x01uv", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
      {"abcdefghijklmn,pqrstuvw", "abcdefghijklmn,pqrstuvw", "abcdefghijklmn"},
      {"abcdefghijklmnopqrstuvw        ", "abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw"},
      {"a b c d e f g h i j k", "a b c d e f g h i j k", "a b c d e f g h i j k"},
      {"        x", "        x", "        x"},
      {"ab      cd      ", "ab      cd", "ab      cd"},
  };
  for (const auto& c : cases) {
    const std::string_view block = scan_plain_line_block(c.text);
    const std::string_view flow = scan_plain_line_flow(c.text);
    EXPECT_EQ(block, c.block) << c.text;
    EXPECT_EQ(flow, c.flow) << c.text;
    // Holds for empty results too: for a text of blanks the view has no length but still points at
    // the start of the text.
    EXPECT_EQ(block.data(), c.text.data()) << "a prefix of the text";
  }
}

// The line-scan rules, one decoded character at a time, with nothing clever.
std::string model_scan(const std::string& text, bool flow) {
  std::size_t i = 0;
  // One past the last accepted non-blank character, while i is the reading position. Blanks move i
  // alone: for "a   " i runs to 4 and end stays 1, which drops the trailing blanks. When text
  // follows the blanks, end jumps over them and they are kept.
  std::size_t end = 0;
  while (i < text.size()) {
    const auto [c, len] = utf8::decode(text, i);
    const bool blank = c == ' ' || c == '\t';
    const bool indicator = c == ',' || c == '[' || c == ']' || c == '{' || c == '}';
    if (blank) {
      i += len;
      continue;
    }
    if (!chars::is_ns_char(c))
      break;
    if (flow && indicator)
      break;
    // At index 0 a '#' is text here; refusing it as a first character is the job of the
    // first-character test. Looking at the single byte before is enough, because the trailing
    // bytes of a UTF-8 character are 0x80 or higher and cannot equal a space or tab.
    if (c == '#' && i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t'))
      break;
    if (c == ':') {
      // A colon at the end closes the scalar in both contexts. This test has to come before the
      // decoding of the next character, which would start past the end.
      if (i + 1 == text.size())
        break;
      const char32_t next = utf8::decode(text, i + 1).code_point;
      // In flow context a colon ends the text before a blank or a flow indicator; in block
      // context, before anything that is not an allowed non-blank character. For "a:\x01" the
      // block rule stops at the colon and gives "a", while the flow rule takes the colon, stops at
      // the control and gives "a:".
      if (flow) {
        if (next == ' ' || next == '\t' || next == ',' || next == '[' || next == ']' ||
            next == '{' || next == '}') {
          break;
        }
      } else if (!chars::is_ns_char(next)) {
        break;
      }
    }
    i += len;
    end = i;
  }
  return text.substr(0, end);
}

TEST(PlainLineScan, AgreesWithCharacterModel) {
  // Multi-byte characters are whole pieces, so every joined text is valid UTF-8 and the model can
  // decode it from the start.
  const std::vector<std::string> pieces = {"a", "b", " ", "\t", ":", "#", ",", "[", "}", "\x01",
                                           "\x7F", e_acute, euro, grin, bom, c1, nel, "xyzw", "-",
                                           "?",
                                           // long ordinary runs, so that a special byte lands
                                           // at every place of an eight-byte word
                                           "abcdefghijk", "key: value", "    ", "a b c d "};
  // The fixed seed makes a failure repeatable. The standard fixes the output of this generator,
  // and the remainder is used in place of a distribution, whose results may differ between
  // libraries.
  std::mt19937 rng(12345);
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    // From 0 to 31 pieces, so the empty text is tried as well.
    const int n = static_cast<int>(rng() % 32);
    for (int k = 0; k < n; ++k)
      text += pieces[rng() % pieces.size()];
    ASSERT_EQ(scan_plain_line_block(text), model_scan(text, false)) << text;
    ASSERT_EQ(scan_plain_line_flow(text), model_scan(text, true)) << text;
  }
}

// A '#' opens a comment at the start of the text or after a blank, and the first such '#' wins: "
// #x # y" gives "x # y", and "a#b #c" passes over the first '#' and gives "c". An empty comment,
// as in "a\t#", is a result of its own and not the same as none.
TEST(PlainTrailingComment, Table) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"# a", " a"},   {"a#b", std::nullopt}, {"a #b", "b"},        {"a\t#", ""},
      {"a#b #c", "c"}, {"", std::nullopt},    {"ab", std::nullopt}, {"  #x # y", "x # y"},
  };
  for (const auto& [text, expected] : cases) {
    const auto got = extract_trailing_comment(text);
    ASSERT_EQ(got.has_value(), expected.has_value()) << text;
    if (got) {
      EXPECT_EQ(*got, *expected) << text;
      EXPECT_EQ(got->data() + got->size(), text.data() + text.size()) << "a view into the text";
    }
  }
}

// In the expected value, start counts bytes within the line, pos is the place in the source, and
// length is in bytes without trailing blanks or comment. For "  value # c" that is 2, {2, 1, 2}
// and 5. With multi-byte text the length is 2 + 4 + 1 + 1 = 8 for four characters.
TEST(PlainFirstLine, Table) {
  struct Case {
    std::string text;
    std::optional<lexer::plain::FirstLine> expected;
  };
  using FL = lexer::plain::FirstLine;
  const std::vector<Case> cases = {
      {"  value # c", FL{2, {2, 1, 2}, 5}},
      {"\t x", FL{2, {2, 1, 2}, 1}},
      {"-x: y", FL{0, {0, 1, 0}, 2}},
      {e_acute + grin + " z", FL{0, {0, 1, 0}, 8}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"# x", std::nullopt},
      {"  #x", std::nullopt},
      {"- x", std::nullopt},
      {": x", std::nullopt},
      {"?", std::nullopt},
      {"|", std::nullopt},
      {"\x01x", std::nullopt},
  };
  for (const auto& c : cases) {
    Lexer lexer(c.text);
    const auto got = peek_plain_scalar_first_line(lexer.buf);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->start, c.expected->start) << c.text;
      EXPECT_EQ(got->pos, c.expected->pos) << c.text;
      EXPECT_EQ(got->length, c.expected->length) << c.text;
    }
    // Peeking must leave the line in the buffer whether or not a scalar was found. The empty text
    // has no line at all, hence the comparison with empty().
    ASSERT_EQ(lexer.buf.peek_next() != nullptr, !c.text.empty()) << "nothing taken";
  }
}

TEST(PlainFirstLine, PushedBackLineKeepsItsColumn) {
  // The rest of «k€: ab» after the key, as the mapping handler pushes it back.
  const std::string text = "k" + euro + ":   ab";
  Lexer lexer(text);
  // The whole line has to go first; the rest pushed back next then takes its place in the buffer.
  lexer.consume_line();
  lexer.prepend_inline_line(
      Line{std::string_view(text).substr(5), 5, 3, {5, 1, 3}, BreakKind::Eof});
  const auto got = peek_plain_scalar_first_line(lexer.buf);
  ASSERT_TRUE(got);
  // start counts inside the pushed-back content, past its three blanks, while pos adds them to the
  // line's own place: offset 5 + 3 = 8 and column 3 + 3 = 6. Offset and column differ by two
  // because the euro sign has three bytes in one column.
  EXPECT_EQ(got->start, 3u);
  EXPECT_EQ(got->pos, (Pos{8, 1, 6}));
  EXPECT_EQ(got->length, 2u);
}

// --- the scanner ---

struct Expected {
  std::optional<std::string> value; ///< none: no scalar starts here
  Span span;
  Pos after; ///< current_pos after the call
  // Text after '#', and a span that begins at the '#' itself.
  std::optional<std::pair<std::string, Span>> comment;
  // What the call must leave in pending_error. A value may be expected together with an error,
  // since the text read before the fault is still returned.
  std::optional<Error> error;
  std::optional<std::size_t> next_offset; ///< offset of the next line left, none at the end
};

struct ScanCall {
  std::string name;
  std::string text;
  // A continuation line must be indented by more than this. Two cases are free of the rule: a
  // first line in column 0 with parent 0, and Lexer::root_indent.
  std::size_t parent_indent;
  Expected expected;
};

// Runs one scan on a fresh lexer and compares everything it can change: the token, the position,
// the comment and error slots, and the line left in the buffer. A failed ASSERT returns from this
// function alone, so the loops that call it go on with their next case, and the trace names the
// one that failed.
void check(const ScanCall& c) {
  SCOPED_TRACE(c.name);
  Lexer lexer(c.text);
  const auto token = lexer.try_consume_plain_scalar(c.parent_indent);
  const Expected& e = c.expected;
  ASSERT_EQ(token.has_value(), e.value.has_value());
  if (token) {
    EXPECT_EQ(token->value.view(), *e.value);
    EXPECT_EQ(token->span, e.span);
  }
  EXPECT_EQ(lexer.current_pos, e.after);
  ASSERT_EQ(lexer.pending_comment.has_value(), e.comment.has_value());
  if (e.comment) {
    EXPECT_EQ(lexer.pending_comment->text, e.comment->first);
    EXPECT_EQ(lexer.pending_comment->span, e.comment->second);
  }
  // Compares the two optionals as a whole, so an error that was not expected fails here as well.
  EXPECT_EQ(lexer.pending_error, e.error);
  const Line* next = lexer.buf.peek_next();
  ASSERT_EQ(next != nullptr, e.next_offset.has_value());
  if (next) {
    EXPECT_EQ(next->offset, *e.next_offset);
  }
  // A plain scalar must leave this slot empty.
  EXPECT_FALSE(lexer.quoted_tail);
}

// For faults caused by a single character. Leftover text that is legal by itself has kind Syntax,
// and those rows spell out their Error.
Error invalid(std::string message, Pos pos) {
  return Error{std::move(message), pos, ErrorKind::InvalidCharacter};
}

// A line that cannot start a scalar is left untouched: position {0, 1, 0} and next offset 0. The
// indent of the first line is not held against the parent: "  ab" is read with parent 4, although
// the "c" in column 0 after it is no continuation. In the CR LF case the two-byte break folds to
// one space, while the span {0, 5} counts both bytes.
TEST(PlainScalar, OneLine) {
  const std::vector<ScanCall> cases = {
      {"comment after the value",
       "value # note",
       0,
       {"value", {0, 5}, {12, 1, 12}, {{" note", {6, 12}}}, {}, {}}},
      {"hash inside the text", "a#b", 0, {"a#b", {0, 3}, {3, 1, 3}, {}, {}, {}}},
      {"comment line", "# x", 0, {{}, {}, {0, 1, 0}, {}, {}, 0}},
      {"indented comment line", "   # x\nb", 0, {{}, {}, {0, 1, 0}, {}, {}, 0}},
      {"blank line", "   \nb", 0, {{}, {}, {0, 1, 0}, {}, {}, 0}},
      {"indicator first", "- x", 0, {{}, {}, {0, 1, 0}, {}, {}, 0}},
      {"no line", "", 0, {{}, {}, {0, 1, 0}, {}, {}, {}}},
      {"trailing blanks", "  ab \t\nc", 4, {"ab", {2, 4}, {7, 2, 0}, {}, {}, 7}},
      {"tab before the comment", "a\t#\tc", 0, {"a", {0, 1}, {5, 1, 5}, {{"\tc", {2, 5}}}, {}, {}}},
      {"empty comment", "a #", 0, {"a", {0, 1}, {3, 1, 3}, {{"", {2, 3}}}, {}, {}}},
      {"comment with U+FEFF", "a #" + bom, 0, {"a", {0, 1}, {6, 1, 4}, {{bom, {2, 6}}}, {}, {}}},
      {"multi-byte text and comment",
       e_acute + euro + grin + " x # " + nel,
       0,
       {e_acute + euro + grin + " x", {0, 11}, {16, 1, 9}, {{" " + nel, {12, 16}}}, {}, {}}},
      {"CR LF", "ab\r\nc", 0, {"ab c", {0, 5}, {5, 2, 1}, {}, {}, {}}},
  };
  for (const auto& c : cases)
    check(c);
}

TEST(PlainScalar, OneLineIsAViewIntoTheSource) {
  // Held in a named string because the token and the comment point into it and must not outlive
  // it.
  const std::string text = "  some value # c\nnext: 1\n";
  Lexer lexer(text);
  const auto token = lexer.try_consume_plain_scalar(0);
  ASSERT_TRUE(token);
  EXPECT_TRUE(token->value.is_view());
  EXPECT_EQ(token->value.view().data(), text.data() + 2);
  ASSERT_TRUE(lexer.pending_comment);
  // The '#' is byte 13, so the comment text begins at byte 14 with its leading space.
  EXPECT_EQ(lexer.pending_comment->text.data(), text.data() + 14);
}

// "a b" does not occur in the source, where a line feed and a space stand between the letters, so
// the value needs storage of its own.
TEST(PlainScalar, FoldedValueIsOwned) {
  const std::string text = "a\n b\n";
  Lexer lexer(text);
  const auto token = lexer.try_consume_plain_scalar(0);
  ASSERT_TRUE(token);
  EXPECT_FALSE(token->value.is_view());
  EXPECT_EQ(token->value.view(), "a b");
}

// A single break between two lines becomes a space, and n blank lines become n line feeds. A
// folded span runs past the last break taken: in "a\n b\n\nc: d" it is {0, 6}, with the blank line
// included. When nothing was folded the span stops at the text, as {0, 1} for "a\n\n  \n",
// although the blank lines are taken there too. A comment ends the scalar, so the indented " d"
// after one stays in the buffer.
TEST(PlainScalar, Folding) {
  const std::vector<ScanCall> cases = {
      {"blank lines become line feeds",
       "a\n b\n\n c\n",
       0,
       {"a b\nc", {0, 9}, {9, 5, 0}, {}, {}, {}}},
      {"blank line of blanks", "a\n \t\nb", 0, {"a\nb", {0, 6}, {6, 3, 1}, {}, {}, {}}},
      {"two blank lines", "a\n\n\nb", 0, {"a\n\nb", {0, 5}, {5, 4, 1}, {}, {}, {}}},
      {"blank lines taken without a continuation",
       "a\n\n  \n",
       0,
       {"a", {0, 1}, {6, 4, 0}, {}, {}, {}}},
      {"blank lines before a line that ends it",
       "  a\n\nb",
       0,
       {"a", {2, 3}, {5, 3, 0}, {}, {}, 5}},
      {"folded span ends after the last break taken",
       "a\n b\n\nc: d",
       0,
       {"a b", {0, 6}, {6, 4, 0}, {}, {}, 6}},
      {"continuation text keeps inner blanks",
       "a\n  b \t c  \n",
       0,
       {"a b \t c", {0, 12}, {12, 3, 0}, {}, {}, {}}},
      {"continuation may start with an indicator",
       "a\n- b\n? c\n",
       0,
       {"a - b ? c", {0, 10}, {10, 4, 0}, {}, {}, {}}},
      {"comment on a folded line",
       "a\n b # c\n d",
       0,
       {"a b", {0, 9}, {9, 3, 0}, {{" c", {5, 8}}}, {}, 9}},
      {"multi-byte continuation",
       "k\n " + grin + " " + euro + "\n",
       0,
       {"k " + grin + " " + euro, {0, 12}, {12, 3, 0}, {}, {}, {}}},
  };
  for (const auto& c : cases)
    check(c);
}

TEST(PlainScalar, WhereItEnds) {
  // Tabs do not count as indentation: with parent 2, "  \tb" has indent 2 and ends the scalar,
  // while three spaces fold. A document marker ends it even where column 0 would fold, but "---x"
  // and " ---" are ordinary text. A line with a key ends it too, and blanks before the colon make
  // no difference, whereas "a:b" folds.
  const std::vector<ScanCall> cases = {
      {"parent 2: indented by two ends it", "   a\n  b", 2, {"a", {3, 4}, {5, 2, 0}, {}, {}, 5}},
      {"parent 2: indented by three folds",
       "   a\n   b\n",
       2,
       {"a b", {3, 10}, {10, 3, 0}, {}, {}, {}}},
      {"parent 2: tab after two spaces ends it",
       "   a\n  \tb",
       2,
       {"a", {3, 4}, {5, 2, 0}, {}, {}, 5}},
      {"indented first line: column 0 ends it", "   a\nb", 0, {"a", {3, 4}, {5, 2, 0}, {}, {}, 5}},
      // In a collection at column 0 a tab does not indent: the line is no continuation.
      {"indented first line: a leading tab ends it",
       "   a\n\tb",
       0,
       {"a", {3, 4}, {5, 2, 0}, {}, {}, 5}},
      // The root node's lines may stand at any indentation, wherever its first line began
      // (after properties, or indented).
      {"root: column 0 folds",
       "   a\nb",
       Lexer::root_indent,
       {"a b", {3, 6}, {6, 2, 1}, {}, {}, {}}},
      {"root: a leading tab folds",
       "   a\n\tb",
       Lexer::root_indent,
       {"a b", {3, 7}, {7, 2, 2}, {}, {}, {}}},
      {"first line in column 0: any indentation",
       "a\nb\n  c",
       0,
       {"a b c", {0, 7}, {7, 3, 3}, {}, {}, {}}},
      {"directives end", "a\n---", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"document end with text", "a\n... x", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"document end and a tab", "a\n...\tx", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"not a marker: ---x", "a\n---x", 0, {"a ---x", {0, 6}, {6, 2, 4}, {}, {}, {}}},
      {"not a marker: indented", "a\n ---", 0, {"a ---", {0, 6}, {6, 2, 4}, {}, {}, {}}},
      {"mapping key", "a\n  key: v", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"mapping key and tab", "a\n  key:\tv", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"mapping key at the end", "a\n  key:", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"mapping key after blanks", "a\n  key  : v", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"colon inside the text folds", "a\n  a:b", 0, {"a a:b", {0, 7}, {7, 2, 5}, {}, {}, {}}},
      {"comment line", "value\n  # c\n", 0, {"value", {0, 5}, {6, 2, 0}, {}, {}, 6}},
      {"line without plain text", "a\n :", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"line starting with a control", "a\n \x01x", 0, {"a", {0, 1}, {2, 2, 0}, {}, {}, 2}},
      {"blank lines stay taken before a marker",
       "a\n\n---",
       0,
       {"a", {0, 1}, {3, 3, 0}, {}, {}, 3}},
  };
  for (const auto& c : cases)
    check(c);
}

// The text before the fault comes back as the value, the fault goes to pending_error, and the
// whole line is taken, so the next call starts on the following line. After "a:" the error points
// at U+FFFF in byte 2, not at the colon where the scan stopped. A comment with a bad character is
// reported and not stored as pending_comment.
TEST(PlainScalar, FirstLineErrors) {
  // Texts holding U+0000 are built with an explicit length, because a plain literal would be cut
  // at that byte.
  const std::vector<ScanCall> cases = {
      {"U+0000 after the text",
       std::string("ab\0c", 4),
       0,
       {"ab",
        {0, 2},
        {4, 1, 4},
        {},
        invalid("invalid character U+0000 in plain scalar", {2, 1, 2}),
        {}}},
      {"U+FEFF after the text",
       "ab" + bom + "c\nd",
       0,
       {"ab",
        {0, 2},
        {7, 2, 0},
        {},
        invalid("invalid character U+FEFF in plain scalar", {2, 1, 2}),
        7}},
      {"U+007F after the text",
       "ab\x7F",
       0,
       {"ab",
        {0, 2},
        {3, 1, 3},
        {},
        invalid("non-printable character U+007F is not allowed in plain scalar", {2, 1, 2}),
        {}}},
      {"C1 control after multi-byte text",
       e_acute + euro + grin + c1 + "\nx",
       0,
       {e_acute + euro + grin,
        {0, 9},
        {12, 2, 0},
        {},
        invalid("non-printable character U+0080 is not allowed in plain scalar", {9, 1, 3}),
        12}},
      {"U+FFFF after a colon",
       "a:\xEF\xBF\xBF",
       0,
       {"a",
        {0, 1},
        {5, 1, 3},
        {},
        invalid("non-printable character U+FFFF is not allowed in plain scalar", {2, 1, 2}),
        {}}},
      {"U+0000 in the comment",
       std::string("a # b\0", 6),
       0,
       {"a",
        {0, 1},
        {6, 1, 6},
        {},
        invalid("non-printable character U+0000 is not allowed in comment", {5, 1, 5}),
        {}}},
      {"non-printable in the comment",
       "a #" + nel + "ok" + c1,
       0,
       {"a",
        {0, 1},
        {9, 1, 7},
        {},
        invalid("non-printable character U+0080 is not allowed in comment", {7, 1, 6}),
        {}}},
      {"control in the comment after multi-byte text",
       e_acute + euro + grin + " x #c\x01",
       0,
       {e_acute + euro + grin + " x",
        {0, 11},
        {15, 1, 9},
        {},
        invalid("non-printable character U+0001 is not allowed in comment", {14, 1, 8}),
        {}}},
      {"indented multi-byte text",
       "  " + euro + "\x7F",
       0,
       {euro,
        {2, 5},
        {6, 1, 4},
        {},
        invalid("non-printable character U+007F is not allowed in plain scalar", {5, 1, 3}),
        {}}},
  };
  for (const auto& c : cases)
    check(c);
}

// A continuation line with a fault adds nothing to the value, not even the good text before the
// fault, but the line is taken. Scanning stops there: in the first case "d" would fold after "a",
// yet it is left at offset 10. In the last case the value is "a b" while its span {0, 9} reaches
// past the faulty third line, because the value had already been folded.
TEST(PlainScalar, ContinuationLineErrors) {
  const std::vector<ScanCall> cases = {
      {"U+FEFF inside a continuation line",
       "a\n  b" + bom + "c\nd",
       0,
       {"a",
        {0, 1},
        {10, 3, 0},
        {},
        invalid("invalid character U+FEFF in plain scalar", {5, 2, 3}),
        10}},
      {"colon and U+FEFF",
       "a\n b:" + bom,
       0,
       {"a",
        {0, 1},
        {8, 2, 4},
        {},
        invalid("invalid character U+FEFF in plain scalar", {5, 2, 3}),
        {}}},
      {"control after multi-byte text",
       "k\n " + e_acute + "\x01",
       0,
       {"k",
        {0, 1},
        {6, 2, 3},
        {},
        invalid("non-printable character U+0001 is not allowed in plain scalar", {5, 2, 2}),
        {}}},
      {"control in the comment of a continuation line",
       "a\n b #\x01",
       0,
       {"a",
        {0, 1},
        {7, 2, 5},
        {},
        invalid("non-printable character U+0001 is not allowed in comment", {6, 2, 4}),
        {}}},
      {"after a folded line the value so far comes back",
       "a\n b\n c\x7F\n",
       0,
       {"a b",
        {0, 9},
        {9, 4, 0},
        {},
        invalid("non-printable character U+007F is not allowed in plain scalar", {7, 3, 2}),
        {}}},
  };
  for (const auto& c : cases)
    check(c);
}

// Text after the first line's value that no rule of the scanner reads would otherwise vanish with
// the line: it is reported instead.
TEST(PlainScalar, LeftoverTextIsReported) {
  // One error is kept per call, in this order: a bad character in the comment, then a bad
  // character in the text, then leftover content at its first unread byte. In "a\x7F #\x01" the
  // control in byte 4 is therefore reported, not the one in byte 1. For "a: #c" the colon is the
  // leftover, and the comment after it is not stored.
  const std::vector<ScanCall> cases = {
      {"a key the caller did not see",
       "  \ta: b",
       0,
       {"a",
        {3, 4},
        {7, 1, 7},
        {},
        Error{"unexpected content after plain scalar", {4, 1, 4}, ErrorKind::Syntax},
        {}}},
      {"colon at the end",
       "\t" + grin + ":",
       0,
       {grin,
        {1, 5},
        {6, 1, 3},
        {},
        Error{"unexpected content after plain scalar", {5, 1, 2}, ErrorKind::Syntax},
        {}}},
      {"colon before a comment",
       "a: #c",
       0,
       {"a",
        {0, 1},
        {5, 1, 5},
        {},
        Error{"unexpected content after plain scalar", {1, 1, 1}, ErrorKind::Syntax},
        {}}},
      {"control before a comment",
       "a\x7F #c",
       0,
       {"a",
        {0, 1},
        {5, 1, 5},
        {},
        invalid("non-printable character U+007F is not allowed in plain scalar", {1, 1, 1}),
        {}}},
      {"U+FEFF before a comment",
       "a" + bom + " #c",
       0,
       {"a",
        {0, 1},
        {7, 1, 5},
        {},
        invalid("invalid character U+FEFF in plain scalar", {1, 1, 1}),
        {}}},
      {"a comment error comes first",
       "a\x7F #\x01",
       0,
       {"a",
        {0, 1},
        {5, 1, 5},
        {},
        invalid("non-printable character U+0001 is not allowed in comment", {4, 1, 4}),
        {}}},
  };
  for (const auto& c : cases)
    check(c);
}

// consume_marker_line leaves "text" in inline_scalar and " c" in pending_comment, and the next
// scan serves that slot before it looks at the buffer.
TEST(PlainScalar, InlineScalarAfterMarker) {
  Lexer lexer("--- text # c\nnext");
  lexer.consume_marker_line(false);
  ASSERT_TRUE(lexer.inline_scalar);
  const Pos after = lexer.current_pos;
  const auto token = lexer.try_consume_plain_scalar(0);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->value.view(), "text");
  EXPECT_TRUE(token->value.is_view());
  EXPECT_EQ(token->span, (Span{4, 8}));
  // The slot has to be emptied, or a second call would return the same scalar again.
  EXPECT_FALSE(lexer.inline_scalar);
  EXPECT_EQ(lexer.current_pos, after) << "nothing else taken";
  // the comment after it on the marker line ends it; the comment follows the scalar
  ASSERT_TRUE(lexer.pending_comment);
  EXPECT_EQ(lexer.pending_comment->text, " c");
  // Cleared by hand before the second call, because the waiting comment is what kept "next" from
  // folding into "text".
  lexer.pending_comment.reset();
  ASSERT_NE(lexer.buf.peek_next(), nullptr);
  EXPECT_EQ(lexer.buf.peek_next()->content, "next");
  // The next call reads the next line.
  const auto second = lexer.try_consume_plain_scalar(0);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->value.view(), "next");
}

// The scalar after "---" is its document's root: continuation lines fold at any indentation.
TEST(PlainScalar, InlineScalarAfterMarkerFoldsContinuationLines) {
  Lexer lexer("--- a\nb\n  c\nkey: v\n");
  lexer.consume_marker_line(false);
  const auto token = lexer.try_consume_plain_scalar(0);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->value.view(), "a b c");
  // From 'a' in byte 4 to just after the break behind 'c': 'c' is byte 10 and its line feed byte
  // 11, so the end is 12. The line "b" folds in column 0 although the parent indent passed is 0.
  EXPECT_EQ(token->span, (Span{4, 12}));
  EXPECT_EQ(lexer.buf.peek_next()->content, "key: v");
}

TEST(PlainScalar, PushedBackValueUsesItsIndent) {
  // «key: a» with the value pushed back at indent 5: a continuation at column 0 ends the value,
  // one indented by two folds in.
  const std::string text = "key: a\n  b\nc: d\n";
  Lexer lexer(text);
  // Takes the original line, so that the pushed-back "a" replaces it and is not followed by "key:
  // a" again.
  lexer.consume_line();
  lexer.prepend_inline_line(
      Line{std::string_view(text).substr(5, 1), 5, 5, {5, 1, 5}, BreakKind::Lf});
  const auto token = lexer.try_consume_plain_scalar(0);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->value.view(), "a b");
  // The value begins at byte 5, and its last line "  b" ends with the line feed in byte 10, so the
  // end is 11, which is also where "c: d" starts.
  EXPECT_EQ(token->span, (Span{5, 11}));
  EXPECT_EQ(lexer.current_pos, (Pos{11, 3, 0}));
  ASSERT_NE(lexer.buf.peek_next(), nullptr);
  EXPECT_EQ(lexer.buf.peek_next()->content, "c: d");
}

// There is one error slot and the newest error takes it, so a caller that needs an earlier error
// must read it before the next scan.
TEST(PlainScalar, ErrorReplacesAnEarlierOne) {
  const std::string text("a\0", 2);
  Lexer lexer(text);
  lexer.pending_error = Error{"old", {}, ErrorKind::Syntax};
  ASSERT_TRUE(lexer.try_consume_plain_scalar(0));
  EXPECT_EQ(lexer.pending_error, invalid("invalid character U+0000 in plain scalar", {1, 1, 1}));
}

// The limit of 4096 bytes belongs to try_consume_comment, whose caller passes it in. A scalar and
// the comment behind it on the same line are not held to it.
TEST(PlainScalar, LongScalarsHaveNoLimit) {
  std::string text(100000, 'x');
  text += " # ";
  text += std::string(10000, 'c');
  Lexer lexer(text);
  const auto token = lexer.try_consume_plain_scalar(0);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->value.view().size(), 100000u);
  ASSERT_TRUE(lexer.pending_comment);
  // 10000 letters and the space after '#'.
  EXPECT_EQ(lexer.pending_comment->text.size(), 10001u);
  EXPECT_FALSE(lexer.pending_error);
}

// Each round adds three bytes to the source and two to the value, so 15001 bytes of text fold into
// 10001. The text has no final break, and the span therefore ends at the size of the text.
TEST(PlainScalar, ManyContinuationLines) {
  std::string text = "a";
  std::string expected = "a";
  for (int i = 0; i < 5000; ++i) {
    text += "\n b";
    expected += " b";
  }
  Lexer lexer(text);
  const auto token = lexer.try_consume_plain_scalar(0);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->value.view(), expected);
  EXPECT_EQ(token->span, (Span{0, static_cast<std::uint32_t>(text.size())}));
  EXPECT_EQ(lexer.buf.peek_next(), nullptr);
}

} // namespace
