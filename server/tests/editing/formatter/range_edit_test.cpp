// Range formatting: the requested lines are laid out in the context they stand in (their
// block's column), widened only to the smallest run of whole entries or items around them, and
// an edit is answered only when the text with it applied keeps its data and comments.
#include "editing/formatter/check.hpp"
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/range_edit.hpp"
#include "yaml_parser/loader.hpp"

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

struct RangeCase {
  const char* name;
  std::string text;
  std::uint32_t first;
  std::uint32_t last;
  std::string expected; ///< the text with the answered edit applied (the text itself: no edit)
};

TEST(RangeEdit, LinesKeepTheIndentationOfTheirContext) {
  const RangeCase cases[] = {
      // The second item alone: laid out at the sequence's column (2), where it stands already.
      {"an item of a sequence at its key's column",
       "spec:\n  containers:\n  - name: a\n    image: x\n  - name: b\n    image: y\n", 4, 5,
       "spec:\n  containers:\n  - name: a\n    image: x\n  - name: b\n    image: y\n"},
      // Both entries stay under "inner" at column 8; only their spacing changes.
      {"entries of a deeply indented mapping",
       "outer:\n    inner:\n        a:    1\n        b:   [x,   y]\n", 2, 3,
       "outer:\n    inner:\n        a: 1\n        b: [x, y]\n"},
      {"a range that cuts a block keeps its column", "a:\n    b:   1\n    c:   2\nd:   3\n", 1, 1,
       "a:\n    b: 1\n    c:   2\nd:   3\n"},
      {"a block wholly inside the range is re-indented", "a:\n    b:   1\nd:   3\n", 0, 1,
       "a:\n  b: 1\nd:   3\n"},
      {"an entry of a mapping inside an item", "- a:   1\n  b:   2\n- c\n", 1, 1,
       "- a:   1\n  b: 2\n- c\n"},
      {"a flow sequence over two lines", "a: [1,\n     2]\nb:   3\n", 1, 1, "a: [1, 2]\nb:   3\n"},
      {"a line inside a block scalar formats its entry",
       "k:\n    v: |\n        text\n          more\n    w:   x\n", 2, 2,
       "k:\n    v: |\n      text\n        more\n    w:   x\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_lines(c.text, c.first, c.last), c.expected) << c.name;
  // The inner sequence shares its first line with the outer dash: the outer item is the
  // smallest run of whole lines, laid out as whole-text formatting lays it out.
  const std::string nested = "- - x:   1\n  - y\n- z:   2\n";
  const std::string whole = format_yaml(nested, {});
  ASSERT_NE(whole.find("- z: 2\n"), std::string::npos) << whole;
  EXPECT_EQ(format_lines(nested, 0, 0), whole.substr(0, whole.find("- z: 2\n")) + "- z:   2\n");
}

TEST(RangeEdit, CommentsDocumentsBreaksAndTheEndOfTheText) {
  const RangeCase cases[] = {
      {"comments inside the range stay", "a:    1   # one\n# own line\nb:    2\n", 0, 2,
       "a: 1  # one\n# own line\nb: 2\n"},
      {"an entry of the second document", "a:   1\n---\nb:   2\n", 2, 2, "a:   1\n---\nb: 2\n"},
      {"a range over both documents", "a:   1\n---\nb:   2\n", 0, 2, "a: 1\n---\nb: 2\n"},
      {"comment and marker lines hold no node", "# c\n---\na:   1\n", 0, 1, "# c\n---\na:   1\n"},
      {"a range past the last line", "a:    1\nb:    2", 1, 9, "a:    1\nb: 2"},
      {"a text that does not load", "a:    [1\nb:    2\n", 1, 1, "a:    [1\nb:    2\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_lines(c.text, c.first, c.last), c.expected) << c.name;
  // "\r\n" texts get "\r\n" lines.
  const auto crlf = format_range("a:    1\r\nb:    2\r\n", {}, 1, 1);
  ASSERT_TRUE(crlf);
  EXPECT_EQ(crlf->start_line, 1u);
  EXPECT_EQ(crlf->end_line, 2u);
  EXPECT_EQ(crlf->new_text, "b: 2\r\n");
}

// Every 1-4 line range of a mixed text: each answered edit, applied, keeps the data and every
// comment (by the formatter's own check) and stays within the text's lines.
TEST(RangeEdit, EveryShortRangeOfAMixedTextKeepsDataAndComments) {
  const std::string text = "# head\n"
                           "spec:\n"
                           "    replicas:   3   # scale\n"
                           "    template:\n"
                           "      containers:\n"
                           "      - name:   a\n"
                           "        args: [\"--port\",\n"
                           "               \"80\"]\n"
                           "      # between\n"
                           "      - name: b\n"
                           "        script: |\n"
                           "            echo   1\n"
                           "\n"
                           "            echo   2\n"
                           "    anchors: &x {k:   v}\n"
                           "    alias:   *x\n"
                           "---\n"
                           "- ? complex\n"
                           "  : value\n"
                           "-   plain\n"
                           "    folded\n";
  const auto lines = lines_of(text).size();
  std::size_t answered = 0;
  for (std::uint32_t first = 0; first < lines; ++first) {
    for (std::uint32_t length = 1; length <= 4; ++length) {
      const auto edit = format_range(text, {}, first, first + length - 1);
      if (!edit)
        continue;
      ++answered;
      EXPECT_LE(edit->end_line, lines);
      EXPECT_EQ(check_candidate(text, apply(text, *edit), {}, Stability::NotRequired),
                CheckFailure::None)
          << "lines " << first << "+" << length;
    }
  }
  EXPECT_GT(answered, 0u);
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

// The byte entry takes the lines its bytes touch, wherever on them the bytes fall, and answers
// the bytes of whole lines it replaces.
TEST(RangeEdit, BytesInBytesOut) {
  // "é" and the emoji make byte offsets differ from any column count.
  const std::string text = "\xC3\xA9:    1\nb:    \xF0\x9F\x98\x80\nc:    3\n";
  auto documents = yaml_parser::loader::load(text);
  ASSERT_TRUE(documents);
  const std::uint32_t line1 = 9, line2 = 20, end = 28; // where lines 1, 2 and 3 start
  struct Case {
    yaml_parser::Span range;
    yaml_parser::Span replaced; ///< {0, 0}: no edit
    const char* new_text;
  };
  const Case cases[] = {
      {{line1, line1}, {line1, line2}, "b: \xF0\x9F\x98\x80\n"},
      {{line1 + 3, line1 + 3}, {line1, line2}, "b: \xF0\x9F\x98\x80\n"}, // inside the line
      {{2, line1 + 1}, {0, line2}, "\xC3\xA9: 1\nb: \xF0\x9F\x98\x80\n"},
      {{line2, end}, {line2, end}, "c: 3\n"}, // the text's end: its last (empty) line
      {{end, end}, {0, 0}, ""},               // a line with nothing to format
  };
  for (const auto& c : cases) {
    const auto edit = format_range(text, *documents, {}, c.range);
    if (c.replaced == yaml_parser::Span{}) {
      EXPECT_FALSE(edit) << c.range.start;
      continue;
    }
    ASSERT_TRUE(edit) << c.range.start;
    EXPECT_EQ(edit->span, c.replaced) << c.range.start;
    EXPECT_EQ(edit->new_text, c.new_text) << c.range.start;
  }
}

// A "?" key that shows nothing has its place where the next token stands: on the next entry's
// "?" line. The entry is found at its own "?", so a range over the two "?" lines takes both
// entries whole; before, it wrote the first over the second's "?" and left its ":" below as a
// bare empty key (which libyaml refuses).
TEST(RangeEdit, AnEmptyExplicitKeyStartsAtItsQuestionMark) {
  const RangeCase cases[] = {
      {"two empty keys", "x: 1\n?\n?\n: # d\n - seq\n", 1, 2, "x: 1\n?\n:\n# d\n?\n:\n  - seq\n"},
      {"the second alone", "x: 1\n?\n?\n: # d\n - seq\n", 2, 2, "x: 1\n?\n# d\n?\n:\n  - seq\n"},
      {"with comments after them", "x: 1\n? #\n? # c\n: # d\n - seq\n", 1, 2,
       "x: 1\n#\n?\n# c\n:  # d\n?\n:\n  - seq\n"},
      {"nested under a key", "a:\n  ?\n  ?\n  : x\nb:   1\n", 1, 2,
       "a:\n  ?\n  :\n  ?\n  : x\nb:   1\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_lines(c.text, c.first, c.last), c.expected) << c.name;
}

} // namespace
} // namespace editing::formatter
