// Literal and folded block scalars: the header reader, chomping, indentation detection, the two
// folding rules, where a scalar ends, and every error with its exact message, position and kind.
#include "lexer/block/block.hpp"
#include "lexer/lexer.hpp"
#include "lines/lines.hpp"
#include "yaml_parser/pos.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

using namespace yaml_parser;
using lexer::block::apply_chomping;
using lexer::block::BlockHeader;
using lexer::block::parse_block_header;

namespace {} // namespace

namespace yaml_parser {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// Span itself; in the anonymous namespace below, a failed comparison would not use it.
void PrintTo(const Span& s, std::ostream* os) { *os << "{" << s.start << ", " << s.end << "}"; }
// Prints byte offset, line and column in the order of the braced Pos values in the tables, so a
// failure can be compared with its row directly. Lines count from 1, offsets and columns from 0:
// the start of a text is {0, 1, 0}.
void PrintTo(const Pos& p, std::ostream* os) {
  *os << "{" << p.byte_offset << ", " << p.line << ", " << p.column << "}";
}
} // namespace yaml_parser

namespace {

// Parent indentation of a scalar that no collection encloses. It differs from 0: with `top`, text
// in column 0 is content ("|\nx\ny\n" gives "x\ny\n"), while with parent 0 the same column ends
// the body.
constexpr std::size_t top = std::numeric_limits<std::size_t>::max();

// Chooses which of the two scanner entry points a row goes through; it is independent of the
// indicator in the text, which lets the tests below also pair a style with the wrong indicator.
enum class Style { Literal, Folded };

// Puts the lexer on the header line `header_line` (0-based). When the line does not start with
// its indicator (as in «key: |»), the rest of the line from the indicator on is pushed back as a
// line of its own, the way the event stream hands a scanner the text after a key or a marker.
void go_to_header(Lexer& lexer, std::size_t header_line) {
  // Lines before the header are dropped unread, so rows such as "a:\n  b: |\n" can show real
  // nesting while the scanner under test still starts at the header.
  for (std::size_t i = 0; i < header_line; ++i)
    lexer.consume_line();
  const Line* line = lexer.buf.peek_next();
  // A fatal assertion returns from the enclosing function, which is why this helper and the check
  // functions return void.
  ASSERT_NE(line, nullptr);
  // Blanks in front of the indicator do not count as a key, so an indented header is still handed
  // to the scanner as it stands.
  const std::size_t first = line->content.find_first_not_of(" \t");
  if (first != std::string_view::npos &&
      (line->content[first] == '|' || line->content[first] == '>')) {
    // The line stays in the buffer untouched, so the scanner has to skip any leading blanks on its
    // own.
    return;
  }
  // Takes the first '|' or '>' anywhere in the line, so a key in a table row must contain neither.
  // For "key: |" this gives 5.
  const std::size_t at = line->content.find_first_of("|>");
  ASSERT_NE(at, std::string_view::npos);
  // The copy is made while `line` is still at the front of the buffer; the fields below are then
  // moved forward to the indicator.
  Line rest = *line;
  rest.content = line->content.substr(at);
  rest.offset = line->offset + at;
  // The offset advances in bytes but the column in characters. With a key of one 2-byte and one
  // 3-byte character followed by ": ", the indicator is at offset 7 and column 4.
  rest.pos = Pos{rest.offset, line->pos.line, line->pos.column + pos::column_at(line->content, at)};
  // The shortened line starts with its indicator, so its indentation is the indicator's column,
  // not that of the original line.
  rest.indent = rest.pos.column;
  // The whole line must go before the shortened one is put in front; in the other order this call
  // would take the shortened line and leave the key behind.
  lexer.consume_line();
  lexer.prepend_inline_line(rest);
}

// The result holds one of three alternatives: std::monostate when no scalar of this style starts
// here, a BlockScalarToken, or an Error.
Scanned<BlockScalarToken> scan(Lexer& lexer, Style style, std::size_t parent) {
  return style == Style::Literal ? lexer.try_consume_literal_block_scalar(parent)
                                 : lexer.try_consume_folded_block_scalar(parent);
}

// A block scalar scan hands everything back in its result, so none of the lexer's side slots may
// be filled: a comment on the header line is not stored, and a failure is not also left as a
// pending error.
void expect_slots_empty(const Lexer& lexer, const std::string& name) {
  EXPECT_FALSE(lexer.pending_comment.has_value()) << name;
  EXPECT_FALSE(lexer.pending_error.has_value()) << name;
  EXPECT_FALSE(lexer.quoted_tail.has_value()) << name;
  EXPECT_FALSE(lexer.marker_error.has_value()) << name;
}

// One successful scan: the input, how to start on it, and all that must hold afterwards for both
// the token and the lexer.
struct ScalarCase {
  std::string name;
  std::string text;
  // Counts from 0, unlike the line number in a Pos, which counts from 1.
  std::size_t header_line;
  // Indentation of the enclosing collection, or `top`. Under parent 2 a line indented by 2 ends
  // the scalar, so its content needs at least 3.
  std::size_t parent;
  Style style;
  // The finished value: indentation removed, breaks turned into LF, lines folded where the style
  // asks for it, and chomping applied.
  std::string value;
  Chomp chomp;
  // Byte offsets from the indicator to just after the last line taken, its break included. In
  // "key: |\n  a\n  b\nc: 1\n" the indicator is at 5 and the two body lines end at 15.
  Span span;
  std::optional<std::string> next_line; ///< the line left for the event stream, if any
};

// Runs each row on a fresh lexer. The EXPECT checks let a row report several differences, while a
// missing token ends the table, since the checks after it read through the pointer.
void check_scalars(const std::vector<ScalarCase>& cases) {
  for (const auto& c : cases) {
    Lexer lexer(c.text);
    go_to_header(lexer, c.header_line);
    auto result = scan(lexer, c.style, c.parent);
    const auto* token = std::get_if<BlockScalarToken>(&result);
    // Reported before the assertion below, because that one would say only that the token is null
    // and lose the scanner's message.
    if (const auto* err = std::get_if<Error>(&result))
      ADD_FAILURE() << c.name << ": " << err->message;
    ASSERT_NE(token, nullptr) << c.name;
    EXPECT_EQ(token->value.view(), c.value) << c.name;
    // The value has to own its text even when it is empty or a single line, so it may not be a
    // view.
    EXPECT_FALSE(token->value.is_view()) << c.name;
    EXPECT_EQ(token->chomp, c.chomp) << c.name;
    EXPECT_EQ(token->span, c.span) << c.name;
    // The lexer must stand exactly where the span ends, so the caller can go on from there without
    // adjusting.
    EXPECT_EQ(lexer.current_pos.byte_offset, c.span.end) << c.name;
    const Line* next = lexer.buf.peek_next();
    // A row without `next_line` claims that the scalar used up the text, so the buffer must then
    // be empty.
    if (c.next_line) {
      ASSERT_NE(next, nullptr) << c.name;
      EXPECT_EQ(next->content, *c.next_line) << c.name;
      // The line left over begins at the byte where the span ends: nothing is skipped between them
      // and nothing is read twice.
      EXPECT_EQ(next->offset, c.span.end) << c.name;
    } else {
      EXPECT_EQ(next, nullptr) << c.name;
    }
    expect_slots_empty(lexer, c.name);
  }
}

// Span and value are measured separately. Clip drops the trailing empty lines of "|\n  a\n\n\n"
// from the value, yet the span runs to 8 because those lines are taken. Likewise CR LF counts as
// two bytes in the span and becomes a single LF in the value.
TEST(BlockScalar, Literal) {
  // clang-format off
  check_scalars({
      {"clip under a mapping", "key: |\n  a\n  b\nc: 1\n", 0, 0, Style::Literal, "a\nb\n",
       Chomp::Clip, {5, 15}, "c: 1"},
      {"strip", "key: |-\n  a\n  b\nc: 1\n", 0, 0, Style::Literal, "a\nb", Chomp::Strip, {5, 16},
       "c: 1"},
      {"keep takes trailing empty lines", "key: |+\n  a\n\n\n", 0, 0, Style::Literal, "a\n\n\n",
       Chomp::Keep, {5, 14}, std::nullopt},
      {"clip drops trailing empty lines", "|\n  a\n\n\n", 0, top, Style::Literal, "a\n",
       Chomp::Clip, {0, 8}, std::nullopt},
      {"inner lines keep their extra indentation", "|\n  a\n    b\n   c\n", 0, top, Style::Literal,
       "a\n  b\n c\n", Chomp::Clip, {0, 17}, std::nullopt},
      {"empty lines inside", "|\n a\n\n\n b\n", 0, top, Style::Literal, "a\n\n\nb\n", Chomp::Clip,
       {0, 10}, std::nullopt},
      {"trailing blanks are content", "|\n a  \n", 0, top, Style::Literal, "a  \n", Chomp::Clip,
       {0, 7}, std::nullopt},
      {"last line without a break, clip", "|\n  a", 0, top, Style::Literal, "a", Chomp::Clip,
       {0, 5}, std::nullopt},
      {"last line without a break, strip", "|-\n  a", 0, top, Style::Literal, "a", Chomp::Strip,
       {0, 6}, std::nullopt},
      {"last line without a break, keep", "|+\n  a", 0, top, Style::Literal, "a", Chomp::Keep,
       {0, 6}, std::nullopt},
      {"top level content at column 0", "|\nx\ny\n", 0, top, Style::Literal, "x\ny\n", Chomp::Clip,
       {0, 6}, std::nullopt},
      {"CR LF and CR breaks become LF", "|\r\n  a\r\n  b\r  c\r\n", 0, top, Style::Literal,
       "a\nb\nc\n", Chomp::Clip, {0, 17}, std::nullopt},
      {"comment on the header line is not kept", "k: | # note\n  a\n", 0, 0, Style::Literal, "a\n",
       Chomp::Clip, {3, 16}, std::nullopt},
      {"multi-byte key before the indicator", "\xC3\xA9\xE2\x82\xAC: |\n  \xF0\x9F\x98\x80\n", 0, 0,
       Style::Literal, "\xF0\x9F\x98\x80\n", Chomp::Clip, {7, 16}, std::nullopt},
      {"same-indented sibling ends it", "- |\n  a\n- b\n", 0, 0, Style::Literal, "a\n", Chomp::Clip,
       {2, 8}, "- b"},
      {"less-indented comment line ends it", "a:\n  b: |\n    x\n  # c\n", 1, 2, Style::Literal,
       "x\n", Chomp::Clip, {8, 16}, "  # c"},
      {"trailing empty lines before the ending line are taken", "k: |+\n  a\n\nz: 1\n", 0, 0,
       Style::Literal, "a\n\n", Chomp::Keep, {3, 11}, "z: 1"},
  });
  // clang-format on
}

// Between two plain lines a lone break becomes a space, and n empty lines become n line feeds.
// Next to a more-indented line, or one whose text starts with a tab, no break is folded away, so a
// single empty line there gives two line feeds: "a\n\n  b\n". Folding adds its space after
// trailing blanks, so "a " and "b" give "a  b".
TEST(BlockScalar, Folded) {
  // clang-format off
  check_scalars({
      {"lines fold, an empty line is a break", ">\n  a\n  b\n\n  c\n", 0, top, Style::Folded,
       "a b\nc\n", Chomp::Clip, {0, 15}, std::nullopt},
      {"more-indented line keeps the breaks around it", ">\n  a\n    b\n  c\n", 0, top,
       Style::Folded, "a\n  b\nc\n", Chomp::Clip, {0, 16}, std::nullopt},
      {"two empty lines between plain lines", ">\n  a\n\n\n  b\n", 0, top, Style::Folded,
       "a\n\nb\n", Chomp::Clip, {0, 12}, std::nullopt},
      {"empty line before a more-indented line", ">\n  a\n\n    b\n", 0, top, Style::Folded,
       "a\n\n  b\n", Chomp::Clip, {0, 13}, std::nullopt},
      {"empty line after a more-indented line", ">\n  a\n    b\n\n  c\n", 0, top, Style::Folded,
       "a\n  b\n\nc\n", Chomp::Clip, {0, 17}, std::nullopt},
      {"a text starting with a tab is more indented", ">\n  a\n  \tb\n  c\n", 0, top, Style::Folded,
       "a\n\tb\nc\n", Chomp::Clip, {0, 15}, std::nullopt},
      {"leading empty lines are kept", ">\n\n  a\n  b\n", 0, top, Style::Folded, "\na b\n",
       Chomp::Clip, {0, 11}, std::nullopt},
      {"strip", "k: >-\n  a\n  b\nz: 1\n", 0, 0, Style::Folded, "a b", Chomp::Strip, {3, 14},
       "z: 1"},
      {"keep", "k: >+\n  a\n\n\n", 0, 0, Style::Folded, "a\n\n\n", Chomp::Keep, {3, 12},
       std::nullopt},
      {"last line without a break, clip", ">\n  a\n  b", 0, top, Style::Folded, "a b",
       Chomp::Clip, {0, 9}, std::nullopt},
      {"last line without a break, strip", ">-\n  a\n  b", 0, top, Style::Folded, "a b",
       Chomp::Strip, {0, 10}, std::nullopt},
      {"last line without a break, keep", ">+\n  a\n  b", 0, top, Style::Folded, "a b", Chomp::Keep,
       {0, 10}, std::nullopt},
      {"trailing blanks are content", ">\n a \n b\n", 0, top, Style::Folded, "a  b\n", Chomp::Clip,
       {0, 9}, std::nullopt},
  });
  // clang-format on
}

// A text that ends without a line break: the last line holds no break, so clip and keep have
// none to keep, and a blank line cut off by the end of the text (also in the middle of the
// indentation) adds no line feed. Values as libyaml reads the same texts.
TEST(BlockScalar, TextEndsWithoutABreak) {
  // clang-format off
  check_scalars({
      {"clip", "k: |\n  x", 0, 0, Style::Literal, "x", Chomp::Clip, {3, 8}, std::nullopt},
      {"strip", "k: |-\n  x", 0, 0, Style::Literal, "x", Chomp::Strip, {3, 9}, std::nullopt},
      {"keep", "k: |+\n  x", 0, 0, Style::Literal, "x", Chomp::Keep, {3, 9}, std::nullopt},
      {"two lines", "k: |\n  x\n  y", 0, 0, Style::Literal, "x\ny", Chomp::Clip, {3, 12}, std::nullopt},
      {"folded clip", "k: >\n  x\n  y", 0, 0, Style::Folded, "x y", Chomp::Clip, {3, 12}, std::nullopt},
      {"folded strip", "k: >-\n  x", 0, 0, Style::Folded, "x", Chomp::Strip, {3, 9}, std::nullopt},
      {"folded keep", "k: >+\n  x", 0, 0, Style::Folded, "x", Chomp::Keep, {3, 9}, std::nullopt},
      {"folded, more-indented last line", "k: >\n  x\n    y", 0, 0, Style::Folded, "x\n  y", Chomp::Clip, {3, 14}, std::nullopt},
      {"clip, trailing empty lines end with a break", "k: |\n  x\n\n", 0, 0, Style::Literal, "x\n", Chomp::Clip, {3, 10}, std::nullopt},
      {"keep, trailing empty lines end with a break", "k: |+\n  x\n\n", 0, 0, Style::Literal, "x\n\n", Chomp::Keep, {3, 11}, std::nullopt},
      {"keep, text ends inside the indentation", "k: |+\n  x\n\n  ", 0, 0, Style::Literal, "x\n\n", Chomp::Keep, {3, 13}, std::nullopt},
      {"keep, text ends inside a shorter indentation", "k: |+\n  x\n ", 0, 0, Style::Literal, "x\n", Chomp::Keep, {3, 11}, std::nullopt},
      {"clip, text ends inside the indentation", "k: |\n  x\n  ", 0, 0, Style::Literal, "x\n", Chomp::Clip, {3, 11}, std::nullopt},
      {"strip, text ends inside the indentation", "k: |-\n  x\n  ", 0, 0, Style::Literal, "x", Chomp::Strip, {3, 12}, std::nullopt},
      {"folded keep, text ends inside the indentation", "k: >+\n  x\n\n  ", 0, 0, Style::Folded, "x\n\n", Chomp::Keep, {3, 13}, std::nullopt},
      {"folded clip, text ends inside a shorter indentation", "k: >\n  x\n ", 0, 0, Style::Folded, "x\n", Chomp::Clip, {3, 10}, std::nullopt},
      {"spaces past the indentation at the end are content", "k: |+\n  x\n   ", 0, 0, Style::Literal, "x\n ", Chomp::Keep, {3, 13}, std::nullopt},
      {"keep, only blank lines", "k: |+\n\n ", 0, 0, Style::Literal, "\n", Chomp::Keep, {3, 8}, std::nullopt},
      {"keep, one spaces-only line", "k: |+\n  ", 0, 0, Style::Literal, "", Chomp::Keep, {3, 8}, std::nullopt},
      {"CR LF, clip", "k: |\r\n  x", 0, 0, Style::Literal, "x", Chomp::Clip, {3, 9}, std::nullopt},
      {"CR LF, keep with empty lines", "k: |+\r\n  x\r\n\r\n", 0, 0, Style::Literal, "x\n\n", Chomp::Keep, {3, 14}, std::nullopt},
      {"CR LF, folded keep inside the indentation", "k: >+\r\n  x\r\n  ", 0, 0, Style::Folded, "x\n", Chomp::Keep, {3, 14}, std::nullopt},
      {"CR, clip", "k: |\r  x", 0, 0, Style::Literal, "x", Chomp::Clip, {3, 8}, std::nullopt},
      {"CR, keep inside the indentation", "k: |+\r  x\r\r  ", 0, 0, Style::Literal, "x\n\n", Chomp::Keep, {3, 13}, std::nullopt},
      {"top level", "|\n x", 0, top, Style::Literal, "x", Chomp::Clip, {0, 4}, std::nullopt},
      {"top level folded, more-indented last line", ">\n x\n  y", 0, top, Style::Folded, "x\n y",
       Chomp::Clip, {0, 8}, std::nullopt},
  });
  // clang-format on
}

// The digit counts from the parent, not from column 0: |2 under parent 2 means 4, so a line
// indented by 6 keeps two spaces. At the top level the base is 0. With >1 under parent 0, lines
// indented by 2 each keep one space, which makes them more indented and stops them from folding.
TEST(BlockScalar, IndentationIndicator) {
  // clang-format off
  check_scalars({
      {"under a collection at 2, |2 means 4", "a:\n  k: |2\n      a\n    b\n  c: 1\n", 1, 2,
       Style::Literal, "  a\nb\n", Chomp::Clip, {8, 25}, "  c: 1"},
      {"top level |2 means 2", "|2\n  a\n", 0, top, Style::Literal, "a\n", Chomp::Clip, {0, 7},
       std::nullopt},
      {"top level |1 keeps one space", "|1\n  a\n", 0, top, Style::Literal, " a\n", Chomp::Clip,
       {0, 7}, std::nullopt},
      {"the largest indicator, 9", "|9\n          a\n", 0, top, Style::Literal, " a\n", Chomp::Clip,
       {0, 15}, std::nullopt},
      {"indicator then chomp", "|-2 # note\n   a\n", 0, top, Style::Literal, " a", Chomp::Strip,
       {0, 16}, std::nullopt},
      {"chomp then indicator", "|2- # note\n   a\n", 0, top, Style::Literal, " a", Chomp::Strip,
       {0, 16}, std::nullopt},
      {"folded with an indicator", "k: >1\n  a\n  b\n", 0, 0, Style::Folded, " a\n b\n",
       Chomp::Clip, {3, 14}, std::nullopt},
      {"given indentation lets spaces-only lines be blank up to it", "|2\n  \n  a\n", 0, top,
       Style::Literal, "\na\n", Chomp::Clip, {0, 10}, std::nullopt},
      // Under an indicator the indentation is known before any content: spaces beyond it on
      // a leading line are the value's own, as libyaml-family readers take them.
      {"given indentation: a longer leading spaces-only line is content", "k: >1\n   \n  x\n", 0,
       0, Style::Folded, "  \n x\n", Chomp::Clip, {3, 14}, std::nullopt},
      {"given indentation: the same in a literal", "a: |2\n    \n  x\n", 0, 0, Style::Literal,
       "  \nx\n", Chomp::Clip, {3, 15}, std::nullopt},
  });
  // clang-format on
}

// The first line that is not blank sets the indentation, and each blank line before it adds one
// line feed to the value. In the row with "\n\nx y\n", lines of one and three spaces come before
// content at 4; both are shorter than the content, so both count as empty.
TEST(BlockScalar, Detection) {
  // clang-format off
  check_scalars({
      {"leading empty lines are skipped", "|\n\n   x\n", 0, top, Style::Literal, "\nx\n",
       Chomp::Clip, {0, 8}, std::nullopt},
      // A whitespace-only line neither decides nor ends the detected indentation.
      {"spaces-only line at the parent's indentation", "a:\n  b: |\n  \n    x\n", 1, 2,
       Style::Literal, "\nx\n", Chomp::Clip, {8, 19}, std::nullopt},
      {"spaces-and-tab line at the parent's indentation", "a:\n  b: |\n  \t\n    x\n", 1, 2,
       Style::Literal, "\nx\n", Chomp::Clip, {8, 20}, std::nullopt},
      {"spaces-only lines shorter than the content", "a:\n  b: >\n \n   \n    x\n    y\n", 1, 2,
       Style::Folded, "\n\nx y\n", Chomp::Clip, {8, 28}, std::nullopt},
      {"top level spaces-only line", "|\n \n  x\n", 0, top, Style::Literal, "\nx\n", Chomp::Clip,
       {0, 8}, std::nullopt},
  });
  // clang-format on
}

// Once content has fixed the indentation at 2, a line of two spaces is blank, but one of four is
// content "  " and counts as more indented when folding. Without any content there is nothing to
// compare with, so a line of five spaces is just one empty line: keep gives "\n" and clip gives
// nothing.
TEST(BlockScalar, SpacesOnlyLines) {
  // clang-format off
  check_scalars({
      {"after content, longer than the content: literal", "|\n  a\n    \n  b\n", 0, top,
       Style::Literal, "a\n  \nb\n", Chomp::Clip, {0, 15}, std::nullopt},
      {"after content, longer than the content: folded", ">\n  a\n    \n  b\n", 0, top,
       Style::Folded, "a\n  \nb\n", Chomp::Clip, {0, 15}, std::nullopt},
      {"after content, exactly the content's indentation is blank", ">\n  a\n  \n  b\n", 0, top,
       Style::Folded, "a\nb\n", Chomp::Clip, {0, 13}, std::nullopt},
      {"trailing, longer than the content, is content", "|+\n  a\n     \n", 0, top, Style::Literal,
       "a\n   \n", Chomp::Keep, {0, 13}, std::nullopt},
      {"default indentation: a long spaces-only line is blank", "|+\n     \n", 0, top,
       Style::Literal, "\n", Chomp::Keep, {0, 9}, std::nullopt},
      {"default indentation under a mapping", "k: |\n   \nz: 1\n", 0, 0, Style::Literal, "",
       Chomp::Clip, {3, 9}, "z: 1"},
  });
  // clang-format on
}

// With no content line there is no final break for clip to preserve, so clip and strip both give
// an empty value and only keep counts the lines. The empty lines are still taken, as the span ends
// show.
TEST(BlockScalar, EmptyBodies) {
  // clang-format off
  check_scalars({
      {"keep: one LF per empty line", "|+\n\n\n", 0, top, Style::Literal, "\n\n", Chomp::Keep,
       {0, 5}, std::nullopt},
      {"clip: empty", "|\n\n\n", 0, top, Style::Literal, "", Chomp::Clip, {0, 4}, std::nullopt},
      {"strip: empty", ">-\n\n\n", 0, top, Style::Folded, "", Chomp::Strip, {0, 5}, std::nullopt},
      {"folded keep", ">+\n\n", 0, top, Style::Folded, "\n", Chomp::Keep, {0, 4}, std::nullopt},
      {"header at the end of the text", "|", 0, top, Style::Literal, "", Chomp::Clip, {0, 1},
       std::nullopt},
      {"header line only", "k: >\n", 0, 0, Style::Folded, "", Chomp::Clip, {3, 5}, std::nullopt},
      {"next line at the parent's indentation", "k: |\nz: 1\n", 0, 0, Style::Literal, "",
       Chomp::Clip, {3, 5}, "z: 1"},
  });
  // clang-format on
}

// A marker has to start in column 0 and be followed by a blank or the end of the line. It ends the
// body even at the top level, where column 0 would otherwise be content, and it stays in the
// buffer for the caller. "---x" and an indented "---" are ordinary text.
TEST(BlockScalar, DocumentMarkers) {
  // clang-format off
  check_scalars({
      {"--- in column 0 ends it", "|\n  a\n---\n", 0, top, Style::Literal, "a\n", Chomp::Clip,
       {0, 6}, "---"},
      {"... with a comment ends it", "|\n  a\n... # c\n", 0, top, Style::Literal, "a\n",
       Chomp::Clip, {0, 6}, "... # c"},
      {"--- followed by a tab ends it", ">\na\n---\tx\n", 0, top, Style::Folded, "a\n", Chomp::Clip,
       {0, 4}, "---\tx"},
      {"---x is content at the top level", "|\na\n---x\n", 0, top, Style::Literal, "a\n---x\n",
       Chomp::Clip, {0, 9}, std::nullopt},
      {"--- in column 2 is content", "k: |\n  a\n  ---\n", 0, 0, Style::Literal, "a\n---\n",
       Chomp::Clip, {3, 15}, std::nullopt},
      {"a marker ends a body of empty lines", "|+\n\n---\n", 0, top, Style::Literal, "\n",
       Chomp::Keep, {0, 4}, "---"},
      {"a marker right after the header (text after a ---)", "--- |\n---\n", 0, top, Style::Literal,
       "", Chomp::Clip, {4, 6}, "---"},
      {"header after ---: the pushed-back line carries its column", "--- >\n a\n b\n", 0, top,
       Style::Folded, "a b\n", Chomp::Clip, {4, 12}, std::nullopt},
  });
  // clang-format on
}

// When the first line does not open a scalar of the requested style, the call must leave no trace,
// so that a caller can try something else on the same line. The other style's indicator counts as
// nothing to scan, not as an error.
TEST(BlockScalar, NothingToScan) {
  struct Case {
    std::string text;
    Style style;
  };
  const std::vector<Case> cases = {
      {"", Style::Literal},         {"   ", Style::Literal},     {"key: value\n", Style::Literal},
      {">\n  a\n", Style::Literal}, {"|\n  a\n", Style::Folded}, {"# |\n", Style::Literal},
      {"\t \n|\n", Style::Folded},
  };
  for (const auto& c : cases) {
    Lexer lexer(c.text);
    // Kept as a pointer and compared by address below, so the buffer must still offer the very
    // same line object, not just an equal one.
    const Line* before = lexer.buf.peek_next();
    auto result = scan(lexer, c.style, top);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(result)) << c.text;
    // This is the position of a new lexer: even the blanks at the start of "   " may not be
    // counted as read when no scalar follows.
    EXPECT_EQ(lexer.current_pos, (Pos{0, 1, 0})) << c.text;
    EXPECT_EQ(lexer.buf.peek_next(), before) << c.text;
    expect_slots_empty(lexer, c.text);
  }
  // Blanks before the indicator are skipped (a tab included).
  Lexer lexer(" \t|\n  a\n");
  auto result = lexer.try_consume_literal_block_scalar(top);
  const auto* token = std::get_if<BlockScalarToken>(&result);
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->value.view(), "a\n");
  // The skipped blanks are not part of the scalar: the span starts at the '|' at offset 2 and ends
  // at 8, after the content line.
  EXPECT_EQ(token->span, (Span{2, 8}));
}

// Checks the line and column too, which the span cannot show, for a body that ends with a break
// and for one that does not.
TEST(BlockScalar, PositionAfterTheScalar) {
  {
    Lexer lexer("|\n  a\n\n  b\n\nz");
    auto result = lexer.try_consume_literal_block_scalar(top);
    ASSERT_TRUE(std::holds_alternative<BlockScalarToken>(result));
    // The trailing empty line is taken; "z" is less indented and stays.
    EXPECT_EQ(lexer.current_pos, (Pos{12, 6, 0}));
  }
  {
    Lexer lexer("|\n  \xC3\xA9\xF0\x9F\x98\x80");
    auto result = lexer.try_consume_literal_block_scalar(top);
    ASSERT_TRUE(std::holds_alternative<BlockScalarToken>(result));
    // The last line has no break: the position stays on it, after its last character.
    EXPECT_EQ(lexer.current_pos, (Pos{10, 2, 4}));
    EXPECT_EQ(std::get<BlockScalarToken>(result).span, (Span{0, 10}));
  }
}

// Lines pushed back in front of the text are the body's first lines, so they decide the
// indentation before the primed line does.
TEST(BlockScalar, PushedBackLinesComeFirstInDetection) {
  // The two body lines are indented by 3 and 2, so the result reveals which one was used: 3 gives
  // "a\n" and leaves the second line, while 2 would give " a\nb\n".
  const std::string text = "|\n   a\n  b\n";
  Lexer lexer(text);
  // Header and first body line are copied out so that they can be put back, which leaves only "
  // b" to come from the text itself.
  const Line header = *lexer.buf.consume_next();
  const Line first = *lexer.buf.consume_next();
  // Each call puts its line at the very front, so the lines go back in reverse order, the header
  // last.
  lexer.buf.prepend_line(first);
  lexer.buf.prepend_line(header);
  auto result = lexer.try_consume_literal_block_scalar(top);
  const auto* token = std::get_if<BlockScalarToken>(&result);
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(token->value.view(), "a\n");
  EXPECT_EQ(token->span, (Span{0, 7}));
  ASSERT_NE(lexer.buf.peek_next(), nullptr);
  EXPECT_EQ(lexer.buf.peek_next()->content, "  b");
}

// One failing scan. Message, position and kind are compared exactly, so rewording an error in the
// lexer means changing the rows here as well.
struct ErrorCase {
  std::string name;
  std::string text;
  std::size_t header_line;
  std::size_t parent;
  Style style;
  std::string message;
  // Where the fault lies, which can differ from where the lexer stops: for "|\n  a\n\tb\n" the tab
  // is at {6, 3, 0} and the lexer ends at {9, 4, 0}.
  Pos pos;
  ErrorKind kind;
  Pos after; ///< `current_pos` after the failure: the failing line is taken
};

// The counterpart of check_scalars: the failure must come back in the result, and the lexer must
// still have moved past the failing line so that the caller can go on.
void check_errors(const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) {
    Lexer lexer(c.text);
    go_to_header(lexer, c.header_line);
    auto result = scan(lexer, c.style, c.parent);
    const auto* err = std::get_if<Error>(&result);
    ASSERT_NE(err, nullptr) << c.name;
    EXPECT_EQ(err->message, c.message) << c.name;
    EXPECT_EQ(err->pos, c.pos) << c.name;
    EXPECT_EQ(err->kind, c.kind) << c.name;
    EXPECT_EQ(lexer.current_pos, c.after) << c.name;
    expect_slots_empty(lexer, c.name);
  }
}

// A tab in the indentation fails even on a line that would otherwise end the scalar. A blank line
// that is too long is reported at its own start, not at the content that shows it to be too long:
// with content at 2, the four-space line at offset 6 fails and the two-space line before it does
// not. A line without a break leaves the lexer on that line, as in {6, 3, 1}.
TEST(BlockScalar, BodyErrors) {
  const std::string tab = "tab character is not valid indentation in a block scalar";
  // The same wording is matched in DetectionAgreesWithDedentLookAheadAndIndicator to pick out this
  // error, so the two must change together.
  const std::string blank = "block scalar blank line has more indentation than the content";
  // clang-format off
  check_errors({
      {"tab after content", "|\n  a\n\tb\n", 0, top, Style::Literal, tab, {6, 3, 0},
       ErrorKind::Syntax, {9, 4, 0}},
      {"tab-only line first", ">\n\t\n  a\n", 0, top, Style::Folded, tab, {2, 2, 0},
       ErrorKind::Syntax, {4, 3, 0}},
      {"tab on a less-indented line still fails", "k: |\n    a\n\tz: 1\n", 0, 0, Style::Literal,
       tab, {11, 3, 0}, ErrorKind::Syntax, {17, 4, 0}},
      {"tab line without a break", "|\n a\n\t", 0, top, Style::Literal, tab, {5, 3, 0},
       ErrorKind::Syntax, {6, 3, 1}},
      {"long spaces-only line before detected content", "|\n     \n   x\n", 0, top, Style::Literal,
       blank, {2, 2, 0}, ErrorKind::Syntax, {8, 3, 0}},
      {"after leading empty lines", "|\n\n  \n    \n  x\n", 0, top, Style::Literal, blank,
       {6, 4, 0}, ErrorKind::Syntax, {11, 5, 0}},
      {"non-printable in content", "|\n  a\x01" "b\n", 0, top, Style::Literal,
       "non-printable character U+0001 is not allowed in block scalar", {5, 2, 3},
       ErrorKind::InvalidCharacter, {8, 3, 0}},
      {"non-printable after 2-, 3- and 4-byte characters",
       ">\n  \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\n", 0, top, Style::Folded,
       "non-printable character U+007F is not allowed in block scalar", {13, 2, 5},
       ErrorKind::InvalidCharacter, {15, 3, 0}},
      {"C1 control under a mapping", "k:\n  v: |\n    x\xC2\x80\n", 1, 2, Style::Literal,
       "non-printable character U+0080 is not allowed in block scalar", {15, 3, 5},
       ErrorKind::InvalidCharacter, {18, 4, 0}},
      {"non-printable on a later line", "|\n  a\n  b\x1B\n", 0, top, Style::Literal,
       "non-printable character U+001B is not allowed in block scalar", {9, 3, 3},
       ErrorKind::InvalidCharacter, {11, 4, 0}},
  });
  // clang-format on
}

// The control character sits in the line after the scalar. That line is less indented and is left
// in the buffer, so its character must not make this scan fail.
TEST(BlockScalar, PrintableCharactersPass) {
  // NEL and BOM are printable inside a line; a control character elsewhere in the text turns the
  // per-line checks on.
  // clang-format off
  check_scalars({
      {"NEL and BOM", "|\n  a\xC2\x85" "b\xEF\xBB\xBF\n# \x01\n", 0, top, Style::Literal,
       "a\xC2\x85" "b\xEF\xBB\xBF\n", Chomp::Clip, {0, 12}, "# \x01"},
  });
  // clang-format on
}

// A bad header is consumed whole, break included, so the next read starts at the body line. In "k:
// |  x\n" the error points at the first blank after the indicator, offset 4, and not at the 'x'.
TEST(BlockScalar, HeaderErrorsTakeTheHeaderLine) {
  // clang-format off
  check_errors({
      {"0 at the top level", "|0\n  a\n", 0, top, Style::Literal,
       "indent indicator '0' is not valid in block scalar header", {1, 1, 1}, ErrorKind::Syntax,
       {3, 2, 0}},
      {"after a multi-byte key", "\xC3\xA9\xF0\x9F\x98\x80: >x\n  a\n", 0, 0, Style::Folded,
       "invalid block scalar indicator character 'x'", {9, 1, 5}, ErrorKind::Syntax, {11, 2, 0}},
      {"content after the header", "k: |  x\n", 0, 0, Style::Literal,
       "invalid content after block scalar indicator", {4, 1, 4}, ErrorKind::Syntax, {8, 2, 0}},
  });
  // clang-format on
}

// The text given is what follows '|' or '>'. Digit and chomping sign may come in either order,
// each at most once, and a comment needs a blank before its '#', where a tab serves as well as a
// space.
TEST(BlockHeaderParse, Accepted) {
  struct Case {
    std::string text;
    // Empty when the header names no digit, which leaves the indentation to be detected from the
    // body.
    std::optional<std::uint8_t> indent;
    Chomp chomp;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt, Chomp::Clip},
      {"-", std::nullopt, Chomp::Strip},
      {"+", std::nullopt, Chomp::Keep},
      {"1", 1, Chomp::Clip},
      {"9", 9, Chomp::Clip},
      {"-2 # note", 2, Chomp::Strip},
      {"2- # note", 2, Chomp::Strip},
      {"+9", 9, Chomp::Keep},
      {"9+\t", 9, Chomp::Keep},
      {" # c", std::nullopt, Chomp::Clip},
      {"\t#c", std::nullopt, Chomp::Clip},
      {"   ", std::nullopt, Chomp::Clip},
      {"- \t #", std::nullopt, Chomp::Strip},
      {" #x y #", std::nullopt, Chomp::Clip},
  };
  for (const auto& c : cases) {
    // The position is that of the indicator itself, one character before the text; the error test
    // below relies on this.
    auto result = parse_block_header(c.text, Pos{10, 3, 4});
    const auto* header = std::get_if<BlockHeader>(&result);
    ASSERT_NE(header, nullptr) << '"' << c.text << '"';
    EXPECT_EQ(header->indent, c.indent) << c.text;
    EXPECT_EQ(header->chomp, c.chomp) << c.text;
  }
}

// The first offending character decides. In "10" the second digit is already a duplicate, so the
// message about '0' is not given. A wrong character of several bytes is quoted whole, not as its
// first byte.
TEST(BlockHeaderParse, Errors) {
  struct Case {
    std::string text;
    std::string message;
    // Serves as both a byte and a column distance, which works because in these rows only ASCII
    // characters come before the offending one.
    std::size_t index; ///< of the offending character in the header text
  };
  const std::string dup_indent = "duplicate indent indicator in block scalar header";
  const std::string dup_chomp = "duplicate chomp indicator in block scalar header";
  const std::string zero = "indent indicator '0' is not valid in block scalar header";
  const std::string hash =
      "comment after block scalar indicator requires at least one space before '#'";
  const std::string after = "invalid content after block scalar indicator";
  const std::vector<Case> cases = {
      {"0", zero, 0},
      {"-0", zero, 1},
      {"12", dup_indent, 1},
      {"10", dup_indent, 1}, // a second digit, whatever it is
      {"2-3", dup_indent, 2},
      {"++", dup_chomp, 1},
      {"+-", dup_chomp, 1},
      {"-2+", dup_chomp, 2},
      {"#c", hash, 0},
      {"-#", hash, 1},
      {"x", "invalid block scalar indicator character 'x'", 0},
      {"2|", "invalid block scalar indicator character '|'", 1},
      {"\xC3\xA9", "invalid block scalar indicator character '\xC3\xA9'", 0},
      {"\xF0\x9F\x98\x80", "invalid block scalar indicator character '\xF0\x9F\x98\x80'", 0},
      {" x", after, 0},
      {"- x", after, 1},
      {"2-  x #", after, 2},
      {"-\tx", after, 1},
      {"\t\t2", after, 0},
  };
  for (const auto& c : cases) {
    auto result = parse_block_header(c.text, Pos{10, 3, 4});
    const auto* err = std::get_if<Error>(&result);
    ASSERT_NE(err, nullptr) << c.text;
    EXPECT_EQ(err->message, c.message) << c.text;
    // The header text starts one past the indicator at {10, 3, 4}, so index 0 is {11, 3, 5}, and
    // the '0' of "-0" at index 1 is {12, 3, 6}.
    EXPECT_EQ(err->pos, (Pos{11 + c.index, 3, 5 + c.index})) << c.text;
    EXPECT_EQ(err->kind, ErrorKind::Syntax) << c.text;
  }
}

// The value passed in ends with the last content line's own line feed, if it had one, and the
// empty lines after it are only counted. Strip removes at most that one line feed ("a\n\n" with 0
// gives "a\n"), clip changes nothing, and keep appends one per counted line: "a\n" with 2 gives
// "a\n\n\n".
TEST(BlockChomping, Table) {
  struct Case {
    std::string value;
    // Number of empty lines after the last content; they are not yet in `value`.
    std::size_t trailing;
    Chomp chomp;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a\n", 2, Chomp::Strip, "a"},  {"a\n\n", 0, Chomp::Strip, "a\n"},
      {"a", 0, Chomp::Strip, "a"},    {"", 3, Chomp::Strip, ""},
      {"a\n", 2, Chomp::Clip, "a\n"}, {"a", 0, Chomp::Clip, "a"},
      {"", 3, Chomp::Clip, ""},       {"a\n", 2, Chomp::Keep, "a\n\n\n"},
      {"", 3, Chomp::Keep, "\n\n\n"}, {"a", 0, Chomp::Keep, "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply_chomping(c.value, c.trailing, c.chomp), c.expected)
        << '"' << c.value << "\" " << c.trailing;
  }
}

// Detection must pick the indentation that the dedent look-ahead of the line buffer gives: the
// first non-blank line it collects. Where that line exists, an explicit indicator of the same
// indentation must then give exactly the same answer (value, span, error, lines taken).
TEST(BlockScalar, DetectionAgreesWithDedentLookAheadAndIndicator) {
  // Body lines to combine: empty, spaces only, spaces with a tab, content at several depths, a
  // mapping entry, a marker, a leading tab and trailing blanks.
  const std::vector<std::string> kinds = {"",    " ",     "  ",   "    ", "  \t", " a",
                                          "  b", "    c", "x: 1", "---",  "\tt",  "   d "};
  const std::vector<std::size_t> parents = {top, 0, 1};
  // Counts the pairs really compared, since the two `continue` statements below skip many
  // combinations.
  std::size_t compared = 0;
  for (std::size_t len = 1; len <= 4; ++len) {
    // Works as a counter with one digit per body line, each digit an index into `kinds`. Lengths 1
    // to 4 give 12 + 144 + 1728 + 20736 = 22620 bodies, each tried with three parents.
    std::vector<std::size_t> pick(len, 0);
    while (true) {
      std::string body;
      for (std::size_t k : pick)
        body += kinds[k] + "\n";
      for (std::size_t parent : parents) {
        // The indentation the dedent look-ahead gives.
        const std::string probe_text = "| \n" + body;
        // A separate lexer, so that looking ahead here cannot affect the two scans being compared.
        Lexer probe(probe_text);
        // Drops the header line; the look-ahead must start at the first body line.
        probe.consume_line();
        std::optional<std::size_t> p;
        for (const Line& line : probe.buf.peek_until_dedent(parent)) {
          if (!lines::is_blank(line.content)) {
            p = line.indent;
            break;
          }
        }
        // `top` is the largest std::size_t, so it cannot enter the subtraction; the top level
        // counts from column 0 instead.
        const std::size_t base = parent == top ? 0 : parent;
        // An indicator can express only 1 to 9 beyond the base. The test for `*p <= base` comes
        // before the subtraction because the unsigned difference would wrap around otherwise.
        if (!p || *p <= base || *p - base > 9)
          continue;
        for (char indicator : {'|', '>'}) {
          const Style style = indicator == '|' ? Style::Literal : Style::Folded;
          // The space after the indicator takes the place of the digit in the other text, so both
          // headers have the same length and the offsets, spans and error positions can be
          // compared directly.
          const std::string auto_text = std::string(1, indicator) + " \n" + body;
          const std::string given_text =
              std::string(1, indicator) + static_cast<char>('0' + (*p - base)) + "\n" + body;
          Lexer a(auto_text);
          Lexer b(given_text);
          auto ra = scan(a, style, parent);
          auto rb = scan(b, style, parent);
          // Only detection refuses a leading spaces-only line deeper than the first content
          // line; under an indicator that line is content.
          if (const auto* refused = std::get_if<Error>(&ra);
              refused &&
              refused->message == "block scalar blank line has more indentation than the content")
            continue;
          // Both scans must give the same alternative; the branches below then read `rb` as the
          // kind found in `ra`.
          ASSERT_EQ(ra.index(), rb.index()) << given_text;
          if (const auto* ta = std::get_if<BlockScalarToken>(&ra)) {
            const auto& tb = std::get<BlockScalarToken>(rb);
            EXPECT_EQ(ta->value.view(), tb.value.view()) << given_text;
            EXPECT_EQ(ta->span, tb.span) << given_text;
          } else {
            EXPECT_EQ(std::get<Error>(ra), std::get<Error>(rb)) << given_text;
          }
          // Equal positions mean that both scans took the same lines, on failure as well as on
          // success.
          EXPECT_EQ(a.current_pos, b.current_pos) << given_text;
          ++compared;
        }
      }
      // Adds one to the counter: a digit that reaches kinds.size() returns to 0 and carries into
      // the next. When the carry runs past the last digit, all bodies of this length are done.
      std::size_t k = 0;
      while (k < len && ++pick[k] == kinds.size())
        pick[k++] = 0;
      if (k == len)
        break;
    }
  }
  // Keeps the test from passing emptily if the filters above ever came to reject nearly
  // everything.
  EXPECT_GT(compared, 1000u);
}

// Many top-level block scalars in one text each read their own body only (their cost is measured
// by the benchmark BM_ManyTopLevelBlockScalars).
TEST(BlockScalar, ManyTopLevelScalarsEachReadTheirBody) {
  // Large enough that a scan reading on to the end of the text for each scalar would be noticeably
  // slow.
  constexpr std::size_t documents = 20000;
  std::string text;
  for (std::size_t i = 0; i < documents; ++i)
    text += "|\n  a\n---\n";
  Lexer lexer(text);
  std::size_t scalars = 0;
  while (lexer.buf.peek_next()) {
    auto result = lexer.try_consume_literal_block_scalar(top);
    ASSERT_TRUE(std::holds_alternative<BlockScalarToken>(result));
    ++scalars;
    lexer.consume_line(); // the "---" that ended it
  }
  // A scalar that ran past its "---" would swallow the following ones and make this count too
  // small.
  EXPECT_EQ(scalars, documents);
}

// Random texts from the characters that matter here: nothing crashes, and every answer keeps the
// scanner's promises (span from the indicator to the position after the last line taken, breaks
// normalised to LF, chomping applied, nothing taken when nothing started).
TEST(BlockScalar, RandomTextsKeepTheInvariants) {
  const std::vector<std::string> pieces = {
      " ",    "  ",      "\t", "\n", "\r", "\r\n", "a",   "b c", "#",        "-",
      "+",    "0",       "2",  "9",  "|",  ">",    "---", "...", "\xC3\xA9", "\xF0\x9F\x98\x80",
      "\x01", "\xC2\x85"};
  // The fixed seed gives the same texts on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(12345);
  // Both bounds are inclusive, hence the minus one.
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  // Zero is allowed and leaves a text of just the indicator.
  std::uniform_int_distribution<std::size_t> length(0, 24);
  const std::vector<std::size_t> parents = {top, 0, 1, 3};
  for (int round = 0; round < 20000; ++round) {
    // The text always begins with an indicator at offset 0, which is why the span below can be
    // expected to start at 0.
    std::string text = round % 2 == 0 ? "|" : ">";
    for (std::size_t n = length(rng); n > 0; --n)
      text += pieces[piece(rng)];
    const std::size_t parent = parents[static_cast<std::size_t>(round / 2) % parents.size()];
    // Indicator and style agree when round % 4 is 0 or 3. In the other half of the rounds the
    // scanner must answer that nothing started.
    const Style style = round % 4 < 2 ? Style::Literal : Style::Folded;
    Lexer lexer(text);
    auto result = scan(lexer, style, parent);
    if (std::holds_alternative<std::monostate>(result)) {
      EXPECT_EQ(lexer.current_pos, (Pos{0, 1, 0})) << text;
      continue;
    }
    // Reached for tokens and for errors: once a scalar has started, even a failure takes at least
    // the header line.
    EXPECT_GT(lexer.current_pos.byte_offset, 0u) << text;
    EXPECT_LE(lexer.current_pos.byte_offset, text.size()) << text;
    const auto* token = std::get_if<BlockScalarToken>(&result);
    if (!token)
      continue;
    // A view into the token inside `result`, valid only while `result` lives.
    const std::string_view value = token->value.view();
    // The offset is wider than the fields of Span, and braces do not allow implicit narrowing, so
    // the cast is required.
    EXPECT_EQ(token->span, (Span{0, static_cast<std::uint32_t>(lexer.current_pos.byte_offset)}))
        << text;
    EXPECT_EQ(value.find('\r'), std::string_view::npos) << text;
    if (token->chomp == Chomp::Strip) {
      // Strip removes only one line feed, so this also proves that empty lines after the content
      // never reach the value before chomping.
      EXPECT_TRUE(value.empty() || value.back() != '\n') << text;
    } else if (token->chomp == Chomp::Clip) {
      // Empty, or exactly one LF after the last content text (which never ends with LF), or no
      // LF at all when the last content line ended the text without a break.
      const std::size_t n = value.size();
      // True only when the scan reached the end of the text and its last character is no break; in
      // no other case may a non-empty clipped value lack its final line feed.
      const bool ended_without_break = lexer.current_pos.byte_offset == text.size() &&
                                       text.back() != '\n' && text.back() != '\r';
      EXPECT_TRUE(n == 0 ||
                  (value[n - 1] == '\n' ? n >= 2 && value[n - 2] != '\n' : ended_without_break))
          << text;
    }
  }
}

} // namespace
