// Selection ranges: the chain around each offset, innermost first, and the editor's answer made
// of it. Inputs mark the cursor with "^" and every span of the expected chain with "[[ ]]"; spans
// equal to their inner neighbour appear once. Every chain holds its offset and grows outward; an
// offset between the children of a collection gets the collections around it, one outside every
// root an empty chain, which the editor gets as the empty range at the position; there is always
// one answer per position.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "analysis/selection/selection.hpp"
#include "annotated.hpp"

namespace {

using analysis::selection::SelectionRange;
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

// The editor's answers as the handler makes them: each position to its byte offset, the chain
// there, and the chain back in editor positions.
std::vector<SelectionRange> answer(const Loaded& loaded, const std::vector<Position>& positions) {
  std::vector<SelectionRange> out;
  for (const Position& p : positions)
    out.push_back(analysis::selection::editor_chain(
        *loaded.index, p,
        analysis::selection::selection_chain(loaded.documents, loaded.index->source(),
                                             lsp_types::offset_of(*loaded.index, p))));
  return out;
}

// The rules every answer keeps, whatever the input.
void expect_sound(const std::vector<SelectionRange>& answers,
                  const std::vector<Position>& positions, const std::string& text) {
  ASSERT_EQ(answers.size(), positions.size()) << text;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const auto& ranges = answers[i].ranges;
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
  // Nested marks: the chain runs from the shortest to the longest.
  std::vector<yaml_parser::Span> spans = a.ranges;
  std::stable_sort(spans.begin(), spans.end(),
                   [](auto x, auto y) { return x.end - x.start < y.end - y.start; });
  EXPECT_EQ(analysis::selection::selection_chain(loaded.documents, a.code, a.cursors.front()),
            spans)
      << marked;
  std::vector<Range> expected;
  for (auto span : spans)
    expected.push_back(loaded.range(span));
  if (expected.empty())
    expected.push_back({cursor, cursor});
  const auto answers = answer(loaded, {cursor});
  expect_sound(answers, {cursor}, a.code);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(describe(answers[0].ranges), describe(expected)) << marked;
}

TEST(Selection, ChainsFromTheInnermostNode) {
  const char* const cases[] = {
      // A value: the scalar, then the entry (which is the whole root here).
      "[[k: [[^v]]]]",
      "[[[[k: [[^v]]]]\nj: w]]\n",
      // On the key, and on the ":" right after it (the key's end still counts).
      "[[[[[[^k]]: v]]\nj: w]]\n",
      "[[[[[[k]]^: v]]\nj: w]]\n",
      // Down a sequence: the item (equal to its scalar: once), the sequence, the entry, the root.
      "[[[[a:\n  [[- x\n  - [[y^]]]]]]\nb: 2]]\n",
      // A nested mapping ends on its last content line, not where "c" starts.
      "[[[[a:\n  [[[[b: [[1^]]]]\n  d: 2]]]]\nc: 3]]\n",
      // A multi-line scalar without the comment after it.
      "[[a: [[first\n  sec^ond]]]] # c\n",
      "[[a: [[\"x\n  ^y\"]]]] # c\n",
      // Aliases and anchors.
      "[[a: &x 1\n[[b: [[*^x]]]]]]\n",
      // The second document.
      "- a\n---\n[[b: [[^c]]]]\n",
  };
  for (const char* c : cases)
    check(c);
}

TEST(Selection, APositionBetweenChildrenGetsTheCollectionsAroundIt) {
  const char* const cases[] = {
      "[[a: 1\n^\nb: 2]]\n",   // a blank line between entries of the root
      "[[a: 1\n  ^\nb: 2]]\n", // indentation of a blank line
      "[[a: 1 # ^c\nb: 2]]\n", // a comment after a scalar is not the scalar
      // Inside a nested mapping and a nested sequence: the collection, its entry, the root.
      "[[[[a:\n  [[b: 1\n^\n  c: 2]]]]\nd: 3]]\n",
      "[[[[a:\n  [[- x\n  ^\n  - y]]]]\nb: 2]]\n",
      "[[- x\n^\n- y]]\n",
      // Between the entries of a mapping item: the item's mapping (once, as it equals the
      // item), the sequence, the root entry, the root.
      "[[[[k:\n  [[- [[a: 1\n\n^\n    b: 2]]\n  - c]]]]\nz: 0]]\n",
  };
  for (const char* c : cases)
    check(c);
}

TEST(Selection, APositionOutsideEveryRootGetsTheEmptyRangeThere) {
  const char* const cases[] = {
      "a: 1\nb: 2\n# end^\n", // after the last node
      "a: 1\nb: 2\n\n^\n",    // blank lines at the end
      "# top^\na: 1\nb: 2\n", // a comment before the root
  };
  for (const char* c : cases)
    check(c);
}

TEST(Selection, OneSoundAnswerPerPositionInOrder) {
  const Loaded loaded("k: v\nj: w\n");
  const std::vector<Position> positions = {
      {1, 3}, {0, 10}, // past the end of line 0: only ranges that reach past it hold it
      {9, 0},          // below every line
      {0, 0}, {1, 3},  // repeated positions are answered again
  };
  const auto answers = answer(loaded, positions);
  expect_sound(answers, positions, "k: v\\nj: w\\n");
  EXPECT_EQ(describe(answers[0].ranges), "1:3-1:4 < 1:0-1:4 < 0:0-1:4");
  EXPECT_EQ(describe(answers[1].ranges), "0:0-1:4");
  EXPECT_EQ(describe(answers[2].ranges), "9:0-9:0");
  EXPECT_EQ(describe(answers[3].ranges), "0:0-0:1 < 0:0-0:4 < 0:0-1:4");
  EXPECT_EQ(answers[4], answers[0]);

  // No documents: still one answer per position.
  const Loaded none("# only a comment\n");
  const auto empty = answer(none, {{0, 3}, {4, 4}});
  expect_sound(empty, {{0, 3}, {4, 4}}, "comment");
}

TEST(Selection, CrlfAndCharactersOutsideTheBasicPlane) {
  // CR LF: a chain never ends inside a line break.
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
    EXPECT_EQ(answers[0].ranges.front(), (Range{{0, start}, {0, start + 1}}));
  }
  // A position between the two UTF-16 halves of the emoji still gets a chain that holds it.
  const Loaded loaded("k" + e + ": v\n", yaml_parser::ColumnUnit::Utf16CodeUnits);
  const std::vector<Position> inside = {{0, 2}};
  expect_sound(answer(loaded, inside), inside, "half of a pair");
}

} // namespace
