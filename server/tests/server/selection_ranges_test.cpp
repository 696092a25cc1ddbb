// The editor's answer to a selection request, as the handler makes it: each position to its byte
// offset, the chain of spans there, and the chain back in editor positions, innermost first.
// Inputs mark the cursor with "^" and every span of the expected chain with "[[ ]]". Every answer
// holds its position and grows outward; a position outside every root gets the empty range
// there; there is always one answer per position, in any column unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../analysis/annotated.hpp"
#include "analysis/selection/selection.hpp"
#include "server/analysis_handlers.hpp"

namespace {

using analysis_testing::Annotated;
using analysis_testing::Loaded;
using lsp_types::Position;
using lsp_types::Range;

std::string describe(const std::vector<Range>& ranges) {
  std::string out;
  for (const auto& r : ranges)
    out += (out.empty() ? "" : " < ") + analysis_testing::to_string(r);
  return out;
}

bool contains(const Range& r, const Position& p) { return r.start <= p && p <= r.end; }
bool contains(const Range& outer, const Range& inner) {
  return outer.start <= inner.start && inner.end <= outer.end;
}

std::vector<std::vector<Range>> answer(const Loaded& loaded,
                                       const std::vector<Position>& positions) {
  std::vector<std::vector<Range>> out;
  for (const Position& p : positions)
    out.push_back(server::selection_ranges(
        *loaded.index, p,
        analysis::selection::selection_chain(loaded.documents, loaded.index->source(),
                                             lsp_types::offset_of(*loaded.index, p))));
  return out;
}

// The rules every answer keeps, whatever the input.
void expect_sound(const std::vector<std::vector<Range>>& answers,
                  const std::vector<Position>& positions, const std::string& text) {
  ASSERT_EQ(answers.size(), positions.size()) << text;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const auto& ranges = answers[i];
    ASSERT_FALSE(ranges.empty()) << text;
    for (std::size_t j = 0; j < ranges.size(); ++j) {
      EXPECT_TRUE(contains(ranges[j], positions[i])) << text << " at " << i;
      if (j > 0) {
        EXPECT_TRUE(contains(ranges[j], ranges[j - 1])) << text;
        EXPECT_NE(ranges[j], ranges[j - 1]) << text;
      }
    }
  }
}

void check(std::string_view marked,
           yaml_parser::ColumnUnit unit = yaml_parser::ColumnUnit::ScalarValues) {
  const Annotated a(marked);
  ASSERT_EQ(a.cursors.size(), 1u) << marked;
  const Loaded loaded(a.code, unit);
  ASSERT_TRUE(loaded.loaded) << a.code;
  const Position cursor = loaded.position(a.cursors.front());
  std::vector<yaml_parser::Span> spans = a.ranges;
  std::stable_sort(spans.begin(), spans.end(),
                   [](auto x, auto y) { return x.end - x.start < y.end - y.start; });
  std::vector<Range> expected;
  for (auto span : spans)
    expected.push_back(loaded.range(span));
  if (expected.empty())
    expected.push_back({cursor, cursor});
  const auto answers = answer(loaded, {cursor});
  expect_sound(answers, {cursor}, a.code);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(describe(answers[0]), describe(expected)) << marked;
}

TEST(SelectionRanges, TheChainInEditorPositions) {
  const char* const cases[] = {
      "[[[[a:\n  [[- x\n  - [[y^]]]]]]\nb: 2]]\n",
      "[[[[a:\n  [[b: 1\n^\n  c: 2]]]]\nd: 3]]\n",
      // Outside every root: the empty range at the position.
      "a: 1\nb: 2\n# end^\n",
      "a: 1\nb: 2\n\n^\n",
      "# top^\na: 1\nb: 2\n",
  };
  for (const char* c : cases)
    check(c);
}

TEST(SelectionRanges, OneSoundAnswerPerPositionInOrder) {
  const Loaded loaded("k: v\nj: w\n");
  const std::vector<Position> positions = {
      {1, 3}, {0, 10}, // past the end of line 0: only ranges that reach past it hold it
      {9, 0},          // below every line
      {0, 0}, {1, 3},  // repeated positions are answered again
  };
  const auto answers = answer(loaded, positions);
  expect_sound(answers, positions, "k: v\\nj: w\\n");
  EXPECT_EQ(describe(answers[0]), "1:3-1:4 < 1:0-1:4 < 0:0-1:4");
  EXPECT_EQ(describe(answers[1]), "0:0-1:4");
  EXPECT_EQ(describe(answers[2]), "9:0-9:0");
  EXPECT_EQ(describe(answers[3]), "0:0-0:1 < 0:0-0:4 < 0:0-1:4");
  EXPECT_EQ(answers[4], answers[0]);

  // No documents: still one answer per position.
  const Loaded none("# only a comment\n");
  const auto empty = answer(none, {{0, 3}, {4, 4}});
  expect_sound(empty, {{0, 3}, {4, 4}}, "comment");
}

TEST(SelectionRanges, CrlfAndCharactersOutsideTheBasicPlane) {
  check(analysis_testing::crlf("[[[[a:\n  [[[[b: [[1^]]]]\n  d: 2]]]]\nc: 3]]\n"));
  const std::string e(analysis_testing::kEmoji);
  for (auto unit : {yaml_parser::ColumnUnit::ScalarValues, yaml_parser::ColumnUnit::Utf16CodeUnits})
    check("[[[[k" + e + ": [[v" + e + "^]]]]\nj: w]]\n", unit);
  // The columns themselves: "v" stands after "k😀: ", 5 UTF-16 code units or 4 scalar values.
  for (auto [unit, start] : {std::pair{yaml_parser::ColumnUnit::Utf16CodeUnits, 5u},
                             std::pair{yaml_parser::ColumnUnit::ScalarValues, 4u}}) {
    const Loaded loaded("k" + e + ": v\n", unit);
    const auto answers = answer(loaded, {{0, start}});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].front(), (Range{{0, start}, {0, start + 1}}));
  }
  // A position between the two UTF-16 halves of the emoji still gets a chain that holds it.
  const Loaded loaded("k" + e + ": v\n", yaml_parser::ColumnUnit::Utf16CodeUnits);
  const std::vector<Position> inside = {{0, 2}};
  expect_sound(answer(loaded, inside), inside, "half of a pair");
}

} // namespace
