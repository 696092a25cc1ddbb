// The line scanner, the line buffer and the character classes.
#include "chars/chars.hpp"
#include "lines/lines.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace yaml_parser;

namespace {

// Checks how text is split into lines, how the buffer hands those lines out, and how characters
// are classed and validated, mostly through tables of inputs and expected results. The line table
// drains a buffer into plain records that own their text, then compares them whole; the equality
// operator and the printer exist for that comparison and its failure output. The last two tests
// use no fixed answers: they set fast routines against slower equivalents over generated texts.
// Each test builds its own input, so the tests can run in any order.
struct LineShape {
  std::string content;
  std::size_t indent;
  Pos pos;
  BreakKind kind;
};

// Runs until the buffer yields no line, so empty text gives an empty vector and a final break adds
// no extra empty line: "a\n" gives one record, not two.
std::vector<LineShape> all_lines(std::string_view text) {
  std::vector<LineShape> out;
  LineBuffer buf(text);
  while (auto line = buf.consume_next()) {
    out.push_back({std::string(line->content), line->indent, line->pos, line->break_kind});
  }
  return out;
}

bool operator==(const LineShape& a, const LineShape& b) {
  return a.content == b.content && a.indent == b.indent && a.pos == b.pos && a.kind == b.kind;
}

// GoogleTest finds this by argument-dependent lookup; without it a failed comparison would dump
// the struct's raw bytes. The position is printed as byte offset, line and column, and the break
// kind as its number.
void PrintTo(const LineShape& l, std::ostream* os) {
  *os << "{" << testing::PrintToString(l.content) << " indent " << l.indent << " at "
      << l.pos.byte_offset << "/" << l.pos.line << "/" << l.pos.column << " break " << int(l.kind)
      << "}";
}

TEST(Lines, ScanTable) {
  struct Case {
    std::string text;
    std::vector<LineShape> lines;
  };
  // CR LF is one break of two bytes, so in "a\r\nb" the second line starts at byte 3. LF followed
  // by CR is two breaks with an empty line between them at byte 2. In "  \tx" the tab ends the
  // indentation at 2, though it stays in the content.
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {{"a", 0, {0, 1, 0}, BreakKind::Eof}}},
      {"a\n", {{"a", 0, {0, 1, 0}, BreakKind::Lf}}},
      {"\n", {{"", 0, {0, 1, 0}, BreakKind::Lf}}},
      {"a\r\nb", {{"a", 0, {0, 1, 0}, BreakKind::CrLf}, {"b", 0, {3, 2, 0}, BreakKind::Eof}}},
      {"a\n\rb",
       {{"a", 0, {0, 1, 0}, BreakKind::Lf},
        {"", 0, {2, 2, 0}, BreakKind::Cr},
        {"b", 0, {3, 3, 0}, BreakKind::Eof}}},
      {"  \tx", {{"  \tx", 2, {0, 1, 0}, BreakKind::Eof}}},
      // a multi-byte character never splits a line; U+0085 and U+2028 are not breaks
      {"\xC3\xA9\xC2\x85\xE2\x80\xA8\n",
       {{"\xC3\xA9\xC2\x85\xE2\x80\xA8", 0, {0, 1, 0}, BreakKind::Lf}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(all_lines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(Lines, PosAfterLine) {
  struct Case {
    std::string text;
    Pos after;
  };
  // A break moves to the next line at column 0. Without one the line number stays and the column
  // advances by characters, not bytes: the 2-byte character and "x" end at byte 3, column 2.
  const std::vector<Case> cases = {
      {"a", {1, 1, 1}},   {"a\n", {2, 2, 0}},       {"a\r\n", {3, 2, 0}},
      {"a\r", {2, 2, 0}}, {"\xC3\xA9x", {3, 1, 2}},
  };
  for (const auto& c : cases) {
    auto scanned = lines::scan_line(c.text, Pos{});
    ASSERT_TRUE(scanned);
    EXPECT_EQ(lines::pos_after_line(scanned->first), c.after) << testing::PrintToString(c.text);
  }
}

// A pushed line goes in front of the line already read ahead and must not replace it: after "x" is
// taken, "a" is still primed. Consuming past the end keeps returning nothing.
TEST(LineBuffer, PrependedLineComesFirstAndPrimedStays) {
  LineBuffer buf("a\nb\n");
  const Line pushed{"x", 5, 0, {5, 1, 5}, BreakKind::Lf};
  buf.prepend_line(pushed);
  EXPECT_EQ(buf.peek_next()->content, "x");
  EXPECT_EQ(buf.consume_next()->content, "x");
  EXPECT_EQ(buf.primed->content, "a");
  EXPECT_EQ(buf.consume_next()->content, "a");
  EXPECT_EQ(buf.consume_next()->content, "b");
  EXPECT_FALSE(buf.consume_next());
  EXPECT_FALSE(buf.consume_next());
}

// Empty text differs from "\n", which holds one empty line.
TEST(LineBuffer, EmptyTextHasNoLine) {
  LineBuffer buf("");
  EXPECT_FALSE(buf.primed);
  EXPECT_EQ(buf.peek_next(), nullptr);
  EXPECT_FALSE(buf.consume_next());
}

TEST(LineBuffer, PeekUntilDedent) {
  const auto contents = [](std::span<const Line> lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      out.emplace_back(l.content);
    return out;
  };
  {
    LineBuffer buf("  a\n\n b\nc\n");
    // Only lines indented deeper than the argument are collected: 2 and 1 pass, the empty line
    // passes, and "c" at 0 stops the look-ahead.
    EXPECT_EQ(contents(buf.peek_until_dedent(0)), (std::vector<std::string>{"  a", "", " b"}));
    // No indentation can exceed the maximum value, yet all four lines come back, so it acts as no
    // bound at all.
    EXPECT_EQ(contents(buf.peek_until_dedent(std::numeric_limits<std::size_t>::max())),
              (std::vector<std::string>{"  a", "", " b", "c"}));
    // nothing was taken
    EXPECT_EQ(buf.peek_next()->content, "  a");
  }
  {
    // lines of spaces (and tabs) only never end the look-ahead: they cannot decide indentation
    LineBuffer buf("  \n \t\n    x\n  y\n");
    // The limit is strict: "    x" at 4 is deeper than 2, while "  y" at exactly 2 ends the run.
    EXPECT_EQ(contents(buf.peek_until_dedent(2)), (std::vector<std::string>{"  ", " \t", "    x"}));
  }
  {
    // The first line is already at the limit, so the result is empty even though a deeper line
    // follows.
    LineBuffer buf("a\n  b\n");
    EXPECT_TRUE(buf.peek_until_dedent(0).empty());
  }
}

TEST(Chars, FindNonCPrintable) {
  struct Case {
    std::string text;
    std::optional<std::pair<std::size_t, char32_t>> found;
  };
  // The result pairs the byte offset of the first offending character with its decoded code point.
  // Tab passes but a line feed does not. The 16-byte prefixes place the offender beyond two full
  // 8-byte words.
  const std::vector<Case> cases = {
      {"\tx", std::nullopt},
      {"x\x07", std::pair{std::size_t{1}, char32_t{0x07}}},
      {"\xC2\x85", std::nullopt},
      {"\xEF\xBB\xBF", std::nullopt},
      {"xy\xEF\xBF\xBE", std::pair{std::size_t{2}, char32_t{0xFFFE}}},
      {"a\nb", std::pair{std::size_t{1}, char32_t{'\n'}}},
      {"0123456789abcdef\x7F", std::pair{std::size_t{16}, char32_t{0x7F}}},
      {"0123456789abcdef\xC2\x9F", std::pair{std::size_t{16}, char32_t{0x9F}}},
      {"\xF0\x9F\x98\x80\xEF\xBF\xBF", std::pair{std::size_t{4}, char32_t{0xFFFF}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chars::find_non_c_printable(c.text), c.found) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(chars::find_non_c_printable_except_breaks("a\r\nb\tc\n"), std::nullopt);
  EXPECT_EQ(chars::find_non_c_printable_except_breaks("a\r\nb\x01"),
            (std::pair{std::size_t{4}, char32_t{1}}));
}

TEST(Chars, ClassesAndMessages) {
  // Code points are padded to at least four hexadecimal digits and grow beyond that when needed.
  EXPECT_EQ(chars::non_printable_error_message(0x07, "comment"),
            "non-printable character U+0007 is not allowed in comment");
  EXPECT_EQ(chars::code_point_text(0x10FFFF), "U+10FFFF");
  EXPECT_FALSE(chars::is_ns_char(0xFEFF));
  EXPECT_TRUE(chars::is_ns_char(0x85));
  EXPECT_FALSE(chars::is_ns_char(' '));
  EXPECT_FALSE(chars::is_ns_char(0xFFFE));
  EXPECT_TRUE(chars::is_ns_char(0x10000));
  EXPECT_FALSE(chars::is_ns_tag_char_single('!'));
  EXPECT_FALSE(chars::is_ns_tag_char_single(','));
  EXPECT_FALSE(chars::is_ns_tag_char_single('%'));
  EXPECT_TRUE(chars::is_ns_tag_char_single('~'));
  EXPECT_TRUE(chars::is_ns_tag_char_single('@'));
}

TEST(Chars, ValidateText) {
  struct Case {
    std::string text;
    std::optional<Pos> bad;
    std::string message;
  };
  // The position is that of the first byte of the malformed sequence, with columns counted in
  // characters. In the truncated case the stray 0xC3 is at byte 5 but column 1, because the valid
  // 2-byte character before it fills one column.
  const std::vector<Case> cases = {
      {"a: 1\n\xC3\xA9: \xF0\x9F\x98\x80\n", std::nullopt, ""},
      {"a\nb\xFF", Pos{3, 2, 1}, "invalid UTF-8 byte 0xFF in text"},
      {"a\r\n\xC3\xA9\xC3", Pos{5, 2, 1}, "invalid UTF-8 byte 0xC3 in text"}, // truncated
      {"\xC0\xAF", Pos{0, 1, 0}, "invalid UTF-8 byte 0xC0 in text"},          // overlong
      {"x\rx\xED\xA0\x80", Pos{3, 2, 1}, "invalid UTF-8 byte 0xED in text"},  // surrogate
      {"\xF4\x90\x80\x80", Pos{0, 1, 0}, "invalid UTF-8 byte 0xF4 in text"},  // > U+10FFFF
      {"\x80", Pos{0, 1, 0}, "invalid UTF-8 byte 0x80 in text"},              // stray
  };
  for (const auto& c : cases) {
    const auto error = chars::validate_text(c.text);
    // Must stop the test on a mismatch, since the expected position is dereferenced below whenever
    // an error was found.
    ASSERT_EQ(error.has_value(), c.bad.has_value()) << testing::PrintToString(c.text);
    if (!error)
      continue;
    EXPECT_EQ(error->pos, *c.bad) << testing::PrintToString(c.text);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->kind, ErrorKind::InvalidCharacter);
  }
}

} // namespace

namespace {

// The one-pass check agrees with the two checks it fuses, on texts built from awkward pieces.
TEST(Chars, CheckTextAgreesWithSeparateChecks) {
  const std::vector<std::string> pieces = {
      "a", "key: value ", "\n", "\r\n", "\r", "\t", "\x01", "\x7F", "\xC2\x85", "\xC2\x9F",
      "\xC3\xA9", "\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xF0\x9F\x98\x80", "\xFF", "\xC3",
      "\xED\xA0\x80", "0123456789abcdef",
      // controls that share a word with breaks and tabs, which the word test lets pass
      "\x0B", "\x1F", " \x0C\n", std::string("\0", 1), "\t\n\r\n  "};
  // The fixed seed makes every run build the same texts, so a failure can be repeated.
  std::uint32_t seed = 12345;
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int count = round % 12;
    for (int k = 0; k < count; ++k) {
      // Unsigned arithmetic wraps without undefined behaviour. The index comes from the upper bits
      // because the low bits of such a generator repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 16) % pieces.size()];
    }
    const auto check = chars::check_text(text);
    const auto error = chars::validate_text(text);
    ASSERT_EQ(check.error, error) << testing::PrintToString(text);
    // The printable flag is compared only for valid UTF-8; for malformed text just the errors have
    // to agree.
    if (!error) {
      EXPECT_EQ(check.all_printable, !chars::find_non_c_printable_except_breaks(text))
          << testing::PrintToString(text);
    }
  }
}

} // namespace

namespace {

// The word-at-a-time counts agree with a byte loop wherever the first other byte falls, also
// past the first eight bytes and in the short tail.
TEST(Lines, IndentAndFirstNonBlankAgreeWithByteLoop) {
  // The NUL needs an explicit length, as a plain literal would give an empty string. "!" is one
  // above the space in value, and "\x80" has its high bit set.
  const std::string others[] = {"x", "\t", "#", "\xC3\xA9", std::string("\0", 1), "\x80", "!"};
  for (std::size_t lead = 0; lead < 20; ++lead) {
    for (const std::string& other : others) {
      for (std::size_t tail = 0; tail < 10; ++tail) {
        for (const bool tabs : {false, true}) {
          std::string text;
          // With tabs on, positions 1, 4, 7 and so on hold tabs, so the two counts part: a lead of
          // 3 before "x" gives indentation 1 but first non-blank 3.
          for (std::size_t i = 0; i < lead; ++i)
            text += tabs && i % 3 == 1 ? '\t' : ' ';
          text += other;
          text += std::string(tail, ' ');
          std::size_t indent = 0;
          while (indent < text.size() && text[indent] == ' ')
            ++indent;
          std::size_t first = 0;
          while (first < text.size() && (text[first] == ' ' || text[first] == '\t'))
            ++first;
          EXPECT_EQ(lines::count_indent(text), indent) << testing::PrintToString(text);
          EXPECT_EQ(lines::first_non_blank(text), first) << testing::PrintToString(text);
          // With no other byte to stop at, both counts must return the full length, including 0
          // for empty text.
          const std::string spaces(lead, ' ');
          EXPECT_EQ(lines::count_indent(spaces), lead);
          EXPECT_EQ(lines::first_non_blank(spaces), lead);
        }
      }
    }
  }
}

} // namespace
