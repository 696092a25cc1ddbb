// Selection ranges: the chain of byte spans around each offset, innermost first. Inputs mark the
// cursor with "^" and every span of the expected chain with "[[ ]]"; spans equal to their inner
// neighbour appear once. Every chain holds its offset and grows outward; an offset between the
// children of a collection gets the collections around it, one outside every root an empty
// chain. The editor's answer made of a chain is the handler's (server/tests/server).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "analysis/selection/selection.hpp"
#include "annotated.hpp"

namespace {

using analysis_testing::Annotated;
using analysis_testing::Loaded;

void check(std::string_view marked,
           yaml_parser::ColumnUnit unit = yaml_parser::ColumnUnit::ScalarValues) {
  const Annotated a(marked);
  ASSERT_EQ(a.cursors.size(), 1u) << marked;
  const Loaded loaded(a.code, unit);
  ASSERT_TRUE(loaded.loaded) << a.code;
  // Nested marks: the chain runs from the shortest to the longest.
  std::vector<yaml_parser::Span> spans = a.ranges;
  std::stable_sort(spans.begin(), spans.end(),
                   [](auto x, auto y) { return x.end - x.start < y.end - y.start; });
  EXPECT_EQ(analysis::selection::selection_chain(loaded.documents, a.code, a.cursors.front()),
            spans)
      << marked;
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

TEST(Selection, CrlfAndCharactersOutsideTheBasicPlane) {
  // CR LF: a chain never ends inside a line break.
  check(analysis_testing::crlf("[[[[a:\n  [[[[b: [[1^]]]]\n  d: 2]]]]\nc: 3]]\n"));
  const std::string e(analysis_testing::kEmoji);
  check("[[[[k" + e + ": [[v" + e + "^]]]]\nj: w]]\n");
}

} // namespace
