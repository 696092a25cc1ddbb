// Range formatting through the line diff: the requested lines are replaced by their own
// formatted counterparts even when formatting changes the number of lines before them.
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/range_edit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editing::formatter {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      out.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty())
    out.push_back(line);
  return out;
}

/// The text with the edit applied (lines joined with "\n").
std::string apply(const std::string& text, const LineEdit& edit) {
  const auto lines = lines_of(text);
  std::string out;
  for (std::size_t i = 0; i < edit.start_line; ++i)
    out += lines[i] + "\n";
  out += edit.new_text;
  for (std::size_t i = edit.end_line; i < lines.size(); ++i)
    out += lines[i] + "\n";
  return out;
}

std::string format_lines(const std::string& text, std::uint32_t first, std::uint32_t last,
                         const YamlFormatOptions& options = {}) {
  const auto edit = format_range(text, options, first, last);
  return edit ? apply(text, *edit) : text;
}

TEST(RangeEdit, RangeAfterABrokenFlowCollectionLeavesOtherLinesIntact) {
  YamlFormatOptions narrow;
  narrow.print_width = 20;
  const std::string text = "a: [aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\nb:    1\nc:    2\n";
  EXPECT_EQ(format_lines(text, 2, 2, narrow),
            "a: [aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\nb:    1\nc: 2\n");
  EXPECT_EQ(format_lines(text, 1, 1, narrow),
            "a: [aaaaaaaaaa, bbbbbbbbbb, cccccccccc]\nb: 1\nc:    2\n");
  // The broken sequence is laid out as whole-text formatting lays it out; the lines after it
  // stay as they were.
  const std::string whole = format_yaml(text, narrow);
  ASSERT_NE(whole.find("\nb: 1\n"), std::string::npos);
  EXPECT_EQ(format_lines(text, 0, 0, narrow),
            whole.substr(0, whole.find("\nb: 1\n") + 1) + "b:    1\nc:    2\n");
}

TEST(RangeEdit, LinesThatFormattingRemovesGoWithTheirNeighbours) {
  const std::string text = "a:    1\n\n\n\nb:    2\nc: 3\n";
  // Line 4 ("b") is mapped past the removed empty lines to its own counterpart.
  EXPECT_EQ(format_lines(text, 4, 4), "a:    1\n\n\n\nb: 2\nc: 3\n");
  EXPECT_EQ(format_lines(text, 0, 5), format_yaml(text, {}));
}

TEST(RangeEdit, FormattedLinesGiveNoEdit) {
  const std::string text = "a:    1\nb: 2\n";
  EXPECT_FALSE(format_range(text, {}, 1, 1));
  EXPECT_FALSE(format_range(text, {}, 5, 9)); // past the end
  EXPECT_TRUE(format_range(text, {}, 0, 0));
}

TEST(RangeEdit, LastLineWithoutFinalNewlineGetsNone) {
  YamlFormatOptions no_final;
  no_final.insert_final_newline = false;
  EXPECT_EQ(format_lines("a:    1\nb:    2", 1, 1, no_final), "a:    1\nb: 2");
  EXPECT_EQ(format_lines("a:    1\nb:    2\n", 0, 0, no_final), "a: 1\nb:    2\n");
}

TEST(RangeEdit, CrOnlyTextsCountLinesLikeTheEditor) {
  const std::string text = "a:    1\rb:    2\r";
  YamlFormatOptions cr;
  cr.line_ending = LineEnding::Cr;
  const auto edit = format_range(text, cr, 1, 1);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->start_line, 1u);
  EXPECT_EQ(edit->end_line, 2u);
  EXPECT_EQ(edit->new_text, "b: 2\r");
}

} // namespace
} // namespace editing::formatter
