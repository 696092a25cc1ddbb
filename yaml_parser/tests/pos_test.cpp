// LineIndex::line_column and the position helpers, for every awkward kind of offset.
#include "yaml_parser/pos.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using yaml_parser::LineIndex;
using yaml_parser::Pos;

namespace {

struct LineColumnCase {
  std::string text;
  std::uint32_t offset;
  std::uint32_t line;
  std::size_t column;
};

TEST(LineIndex, LineColumnTable) {
  const std::vector<LineColumnCase> cases = {
      // LF
      {"a\nb", 0, 1, 0},
      {"a\nb", 1, 1, 1},
      {"a\nb", 2, 2, 0},
      {"a\nb", 3, 2, 1},
      // CR LF: the CR ends line 1, the LF already belongs to line 2 (which starts after it)
      {"ab\r\ncd", 2, 1, 2},
      {"ab\r\ncd", 3, 2, 0},
      {"ab\r\ncd", 4, 2, 0},
      {"ab\r\ncd", 5, 2, 1},
      {"ab\r\ncd", 6, 2, 2},
      // lone CR
      {"a\rb", 2, 2, 0},
      {"a\rb", 1, 1, 1},
      // CR, then CR LF
      {"\r\r\n", 1, 2, 0},
      {"\r\r\n", 2, 3, 0},
      {"\r\r\n", 3, 3, 0},
      // multi-byte characters: inside one gives column 0
      {"\xC3\xA9\n", 1, 1, 0},
      {"\xC3\xA9\n", 2, 1, 1},
      {"x\xF0\x9F\x98\x80y", 5, 1, 2},
      {"x\xF0\x9F\x98\x80y", 3, 1, 0},
      // past the end
      {"abc", 10, 1, 0},
      {"a\nb", 10, 2, 0},
      // equal to the length: the last line and its character count
      {"a\n\xC3\xA9z", 5, 2, 2},
      // a text ending with a break: the end is on the next line
      {"ab\n", 3, 2, 0},
      // the empty text
      {"", 0, 1, 0},
      {"", 7, 1, 0},
  };
  for (const auto& c : cases) {
    const LineIndex index(c.text);
    const auto [line, column] = index.line_column(c.offset);
    EXPECT_EQ(line, c.line) << "text " << testing::PrintToString(c.text) << " offset " << c.offset;
    EXPECT_EQ(column, c.column) << "text " << testing::PrintToString(c.text) << " offset "
                                << c.offset;
  }
}

TEST(LineIndex, BreaksRecordCrOfCrLfOnly) {
  EXPECT_EQ(LineIndex("ab\r\ncd").breaks(), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(LineIndex("\r\r\n").breaks(), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(LineIndex("a\n\rb\xC2\x85 c").breaks(), (std::vector<std::uint32_t>{1, 2}));
}

// Breaks are found eight bytes at a time: a CR LF pair split across two words, breaks in the
// last partial word and runs of breaks must come out as a byte-by-byte walk finds them.
TEST(LineIndex, BreaksOfLongTextsMatchAByteWalk) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += std::string(static_cast<std::size_t>(i % 9), 'x');
    text += (i % 3 == 0) ? "\r\n" : (i % 3 == 1) ? "\n" : "\r";
  }
  text += "\r\r\n\n\xC3\xA9\r";
  for (std::size_t cut = text.size() - 12; cut <= text.size(); ++cut) {
    const std::string prefix = text.substr(0, cut);
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      const bool lf_alone = prefix[i] == '\n' && !(i > 0 && prefix[i - 1] == '\r');
      if (lf_alone || prefix[i] == '\r')
        expected.push_back(static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(LineIndex(prefix).breaks(), expected) << "length " << cut;
  }
}

// A table of tens of thousands of breaks: its pages are brought in ahead of the writes, and
// the last break of the estimate's room (the estimate counts a CR LF pair twice) must still be
// recorded once, exactly where a byte walk finds it.
TEST(LineIndex, BreaksOfLargeTablesMatchAByteWalk) {
  const char* const breaks[] = {"\n", "\r\n", "\r"};
  for (const char* only : {"\n", "\r\n", "mixed"}) {
    std::string text;
    for (std::size_t i = 0; i < 60000; ++i) {
      text += std::string(i % 7, 'x');
      text += std::string_view(only) == "mixed" ? breaks[i % 3] : only;
    }
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool lf_alone = text[i] == '\n' && !(i > 0 && text[i - 1] == '\r');
      if (lf_alone || text[i] == '\r')
        expected.push_back(static_cast<std::uint32_t>(i));
    }
    const LineIndex index(text);
    EXPECT_EQ(index.breaks(), expected) << only;
    EXPECT_EQ(index.line_count(), expected.size() + 1) << only;
    // In the mixed text a CR before an empty line's LF pairs with it: fewer lines there.
    if (std::string_view(only) != "mixed") {
      EXPECT_EQ(expected.size(), 60000u) << only;
    }
  }
}

TEST(LineIndex, SameLineAgreesWithLineColumn) {
  for (const std::string text : {"ab\r\ncd\ne\rf", "\r\r\n\n", "a \xC3\xA9 b\n\n  c", ""}) {
    const LineIndex index(text);
    for (std::uint32_t a = 0; a <= text.size() + 2; ++a) {
      for (std::uint32_t b = 0; b <= text.size() + 2; ++b) {
        EXPECT_EQ(index.same_line(a, b), index.line_column(a).first == index.line_column(b).first)
            << testing::PrintToString(text) << " offsets " << a << ", " << b;
      }
    }
  }
}

TEST(LineIndex, OwnsItsText) {
  std::string text = "a\nb";
  const LineIndex index(text);
  text.assign("zzzzzzzz");
  EXPECT_EQ(index.source(), "a\nb");
}

TEST(Pos, AdvanceWithinLineCountsCharacters) {
  const Pos p = yaml_parser::pos::advance_within_line(Pos{4, 2, 1}, "\xC3\xA9 x");
  EXPECT_EQ(p, (Pos{8, 2, 4}));
}

TEST(Pos, ColumnAtAndCountChars) {
  EXPECT_EQ(yaml_parser::pos::column_at("a\xC3\xA9 b", 3), 2u);
  // long runs exercise the word-at-a-time path
  std::string mixed;
  for (int i = 0; i < 50; ++i)
    mixed += "ab\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(yaml_parser::pos::count_chars(mixed), 200u);
}

// Every offset of a long mixed line (characters of 1 to 4 bytes, so the word-at-a-time counts
// meet every alignment) against a plain count, in both units, and back.
TEST(LineIndex, EditorColumnsInBothUnitsMatchAPlainCount) {
  std::string line;
  for (int i = 0; i < 12; ++i)
    line += "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::string text = "x\r\n" + line + "\nz";
  const LineIndex scalar(text, yaml_parser::ColumnUnit::ScalarValues);
  const LineIndex utf16(text, yaml_parser::ColumnUnit::Utf16CodeUnits);
  std::uint32_t scalars = 0;
  std::uint32_t units = 0;
  for (std::uint32_t i = 0; i <= line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(i < line.size() ? line[i] : '\n');
    if ((byte & 0xC0) == 0x80)
      continue; // inside a character: no position there
    const std::uint32_t offset = 3 + i;
    EXPECT_EQ(scalar.line_character(offset), (std::pair<std::uint32_t, std::uint32_t>{1, scalars}));
    EXPECT_EQ(utf16.line_character(offset), (std::pair<std::uint32_t, std::uint32_t>{1, units}));
    EXPECT_EQ(scalar.offset_at(1, scalars), offset);
    EXPECT_EQ(utf16.offset_at(1, units), offset);
    // The width from the line's start is the column.
    EXPECT_EQ(scalar.width(3, offset), scalars);
    EXPECT_EQ(utf16.width(3, offset), units);
    scalars += 1;
    units += byte >= 0xF0 ? 2 : 1;
  }
  // Between two characters, and nothing for an inverted or out-of-text pair.
  EXPECT_EQ(utf16.width(3 + 2, 3 + 11), 4u); // "é€😀" after "ab": 1 + 1 + 2 units
  EXPECT_EQ(scalar.width(3 + 2, 3 + 11), 3u);
  EXPECT_EQ(utf16.width(5, 4), 0u);
  EXPECT_EQ(utf16.width(0, static_cast<std::uint32_t>(text.size()) + 1), 0u);
  EXPECT_EQ(utf16.line_start(2), text.size() - 1);
  EXPECT_EQ(utf16.line_end(0), 1u);
  EXPECT_EQ(utf16.line_count(), 3u);
}

// Columns of long lines come from checkpoints every `checkpoint_bytes` bytes of the text (or, in
// an all-ASCII text, from byte distances): for every offset and every column of such lines, both
// units, the index must agree with a plain count from the line's start. The lines cross several
// checkpoints, start at every alignment against them (so checkpoints fall inside characters of
// each width), and hold four-byte characters, lone continuation bytes and cut sequences.
// A plain count over one line: `units[i]` columns before byte start + i.
struct LineCount {
  LineCount(std::string_view text, std::uint32_t line_start, std::uint32_t line_end, bool utf16)
      : text(text), start(line_start), end(line_end) {
    units.push_back(0);
    for (std::uint32_t i = start; i < end; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      units.push_back(units.back() + ((byte & 0xC0) != 0x80) + (utf16 && byte >= 0xF0));
    }
  }
  bool boundary(std::uint32_t i) const {
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  }
  std::uint32_t column(std::uint32_t offset) const {
    return boundary(offset) ? units[offset - start] : 0;
  }
  // The last position of [start, end] on a character boundary (or the end) whose count is at
  // most `character`.
  std::uint32_t offset_at(std::uint32_t character) const {
    std::uint32_t best = start;
    for (std::uint32_t x = start; x <= end && units[x - start] <= character; ++x)
      if (x == end || boundary(x))
        best = x;
    return best;
  }
  std::string_view text;
  std::uint32_t start;
  std::uint32_t end;
  std::vector<std::uint32_t> units;
};

TEST(LineIndex, LongLinesMatchAPlainCountAcrossCheckpoints) {
  const std::uint32_t k = LineIndex::checkpoint_bytes;
  const std::vector<std::pair<const char*, std::string>> pieces = {
      {"mixed widths", "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"astral only", "\xF0\x9F\x98\x80\xF0\x90\x8D\x88"},
      {"invalid bytes", "a\x80\xFF\xF0\x9F"
                        "b\xC3"},
      {"ascii", "abcdefg"},
  };
  for (const auto& [name, piece] : pieces) {
    for (std::size_t shift = 0; shift < 5; ++shift) {
      std::string line;
      while (line.size() < 3 * k + 40)
        line += piece;
      // Two long lines, the second after a CR LF, each starting off a checkpoint by `shift`.
      const std::string text = std::string(shift, 'x') + line + "\r\n" + line + "\n" + piece;
      for (const auto unit :
           {yaml_parser::ColumnUnit::ScalarValues, yaml_parser::ColumnUnit::Utf16CodeUnits}) {
        const LineIndex index(text, unit);
        for (std::uint32_t line_no = 0; line_no < index.line_count(); ++line_no) {
          const std::uint32_t start = index.line_start(line_no);
          const std::uint32_t end = index.line_end(line_no);
          const LineCount ref(text, start, end, unit == yaml_parser::ColumnUnit::Utf16CodeUnits);
          for (std::uint32_t offset = start; offset <= end; ++offset) {
            const std::uint32_t expected = ref.column(offset);
            ASSERT_EQ(index.line_character(offset),
                      (std::pair<std::uint32_t, std::uint32_t>{line_no, expected}))
                << name << " shift " << shift << " offset " << offset;
            if (unit == yaml_parser::ColumnUnit::ScalarValues) {
              ASSERT_EQ(index.line_column(offset).second, expected)
                  << name << " shift " << shift << " offset " << offset;
            }
          }
          const std::uint32_t total = ref.units.back();
          for (std::uint32_t character = 0; character <= total + 2; ++character) {
            ASSERT_EQ(index.offset_at(line_no, character), ref.offset_at(character))
                << name << " shift " << shift << " line " << line_no << " character " << character;
          }
        }
      }
    }
  }
}

TEST(LineIndex, ColumnsNearTheLimitsOfTheUnits) {
  // A column far past the line's end, and the largest one, stay on the line.
  const std::string ascii(3000, 'a');
  const LineIndex plain(ascii + "\nb");
  EXPECT_EQ(plain.offset_at(0, 0xFFFFFFFFu), 3000u);
  EXPECT_EQ(plain.offset_at(1, 0xFFFFFFFFu), 3002u);
  EXPECT_EQ(plain.line_character(2999), (std::pair<std::uint32_t, std::uint32_t>{0, 2999}));
  const std::string wide = ascii + "\xC3\xA9";
  const LineIndex mixed(wide + "\nb");
  EXPECT_EQ(mixed.offset_at(0, 0xFFFFFFFFu), 3002u);
  EXPECT_EQ(mixed.offset_at(0, 3000), 3000u);
  EXPECT_EQ(mixed.line_character(3002), (std::pair<std::uint32_t, std::uint32_t>{0, 3001}));
}

} // namespace
