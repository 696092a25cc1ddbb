// Folding ranges: one fold per multi-line entry from its key's line and per multi-line item from
// its dash's line, ending on its last line of content (never on the line where the next sibling
// starts); no fold for a lone root, regions for the roots of several documents, comment runs, and
// nothing for a text that did not load.
#include <gtest/gtest.h>

#include <string>

#include "analysis/folding/folding.hpp"
#include "annotated.hpp"

namespace {

using analysis::folding::FoldingRange;
using analysis::folding::FoldingRangeKind;
using analysis_testing::Loaded;

// "start-end" per fold, " comment" or " region" after kinds, joined by ", ".
std::string describe(const std::vector<FoldingRange>& folds) {
  std::string out;
  for (const auto& f : folds) {
    if (!out.empty())
      out += ", ";
    out += std::to_string(f.start_line) + "-" + std::to_string(f.end_line);
    if (f.kind == FoldingRangeKind::Comment)
      out += " comment";
    if (f.kind == FoldingRangeKind::Region)
      out += " region";
  }
  return out;
}

void check(const std::string& text, const std::string& expected) {
  const Loaded loaded(text);
  const auto folds = analysis::folding::folding_ranges(loaded.documents, *loaded.index);
  EXPECT_EQ(describe(folds), expected) << text;
  for (const auto& f : folds)
    EXPECT_LT(f.start_line, f.end_line) << text;
  // Line breaks of either kind fold the same lines.
  const Loaded crlf(analysis_testing::crlf(text));
  EXPECT_EQ(describe(analysis::folding::folding_ranges(crlf.documents, *crlf.index)), expected)
      << "CRLF: " << text;
}

struct Case {
  const char* name;
  const char* text;
  const char* expected;
};

TEST(Folding, EntriesFoldFromTheKeyAndItemsFromTheDash) {
  const Case cases[] = {
      // Folding leaves "reviewers:" in sight, and the root gets no fold of its own.
      {"key over a sequence", "reviewers:\n  - a\n  - b\n", "0-2"},
      {"key over a mapping", "a:\n  b: 1\n  c: 2\n", "0-2"},
      {"items", "- name: x\n  port: 1\n- name: y\n  port: 2\n", "0-1, 2-3"},
      {"dash alone on its line", "-\n  a: 1\n  b: 2\n", "0-2"},
      {"comment after the dash", "- # web\n  a: 1\n  b: 2\n", "0-2"},
      {"anchor after the dash", "- &x\n  a: 1\n  b: 2\n", "0-2"},
      {"value on the line after its key", "a:\n  [1,\n  2]\nb: 3\n", "0-2"},
      // An item and its first entry over the same lines are one fold; over different lines, two.
      {"item as long as its entry", "- a:\n    b: 1\n", "0-1"},
      {"item longer than its entry", "- a:\n    b: 1\n  c: 2\n", "0-2, 0-1"},
      {"nested items", "- - a\n  - b\n- c\n", "0-1"},
      {"complex key", "? [a,\n  b]\n: 1\n", "0-2, 0-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    check(c.text, c.expected);
  }
}

TEST(Folding, EntriesEndOnTheirLastLineOfContent) {
  const Case cases[] = {
      // The mapping under "a" runs on to where "d" starts; folding there would hide "d: 3".
      {"next sibling", "a:\n  b: 1\n  c: 2\nd: 3\n", "0-2"},
      {"comment before the sibling", "a:\n  b: 1\n  c: 2\n# about d\nd: 3\n", "0-2"},
      {"deeper levels close together", "a:\n  b:\n    c: 1\n    e: 2\nd: 2\n", "0-3, 1-3"},
      {"sequence", "a:\n  - x\n  - y\nb: 1\n", "0-2"},
      // Empty values sit where the next line starts: they add no line.
      {"empty value last", "a:\n  b:\nc: 1\n", "0-1"},
      {"empty item last", "a:\n  - x\n  -\nb: 1\n", "0-2"},
      {"only empty items", "-\n-\n", ""},
      // An empty value or item has no lines to fold: the comment lines after it (often the
      // next entry commented out) are no fold of its own, whatever stands before them.
      {"empty value before comment lines",
       "on:\n  workflow_dispatch:\n\n  # push:\n  #   branches: [main]\n  pull_request:\n"
       "    branches: [main]\n",
       "0-6, 5-6, 3-4 comment"},
      {"empty value with an anchor before comment lines", "a:\n  b: &x\n  # c1\n  # c2\n  d: 1\n",
       "0-4, 2-3 comment"},
      {"empty item before comment lines", "a:\n  -\n  # c1\n  # c2\n  - 1\n", "0-4, 2-3 comment"},
      {"null value before a comment line, already right", "a: ~\n  # c1\nb: 1\n", ""},
      {"block scalar with blank lines", "a: |\n  x\n  y\n\n\nb: 1\n", "0-2"},
      {"block scalar last", "a:\n  b: |\n    x\n\n\nc: 1\n", "0-2, 1-2"},
      {"multi-line plain scalar", "a:\n  b: one\n    two\nc: 1\n", "0-2, 1-2"},
      {"multi-line quoted scalar", "a:\n  b: \"one\n    two\"\nc: 1\n", "0-2, 1-2"},
      {"flow collection over lines", "a: [1,\n  2]\nb: 3\n", "0-1"},
      {"flow mapping over lines", "a: {x: 1,\n  y: 2}\nb: 3\n", "0-1"},
      {"flow items over lines", "a: [[1,\n  2], 3]\n", "0-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    check(c.text, c.expected);
  }
}

TEST(Folding, NoFoldOfASingleLine) {
  const Case cases[] = {
      {"scalar document", "a\n", ""},
      {"one entry", "a: 1\n", ""},
      {"flow on one line", "a: {b: 1, c: [1, 2]}\n", ""},
      {"a one-line child", "a:\n  b: 1\nc: 2\n", "0-1"},
      {"a root over lines", "a: 1\nb: 2\n", ""},
      {"empty document", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    check(c.text, c.expected);
  }
}

TEST(Folding, SeveralDocumentsFoldTheirRootsAsRegions) {
  const Case cases[] = {
      // The root of each document is a region only; what is inside folds as usual.
      {"three documents", "- a\n- b\n---\nx\n---\nk:\n  - y\n  - z\n...\n",
       "0-1 region, 5-7 region, 5-7"},
      // A region ends on its last content line, not on the next "---".
      {"multi-line scalar root", "---\nplain\n  more\n---\nx\n", "1-2 region"},
      {"mapping root", "a: 1\nb:\n  c: 2\n  d: 3\n---\ne: 4\n", "0-3 region, 1-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    check(c.text, c.expected);
  }
}

TEST(Folding, RunsOfCommentLines) {
  const Case cases[] = {
      {"three lines", "# a\n# b\n# c\nk: 1\n", "0-2 comment"},
      {"a blank line ends the run", "# a\n\n# b\nk: 1\n", ""},
      {"after content, then own line", "k: 1 # a\n# b\n", "0-1 comment"},
      {"content without a comment ends the run", "# a\nk: 1\n# b\n", ""},
      // Node folds come first: a cut to the first folds keeps them.
      {"node folds first", "# a\n# b\nk:\n  v: 1\n  w: 2\nj:\n  - 1\n  - 2\n",
       "2-4, 5-7, 0-1 comment"},
      {"between documents", "a: 1\n# x\n# y\n---\nb: 2\n", "1-2 comment"},
      // A "#" inside a block scalar or a quoted scalar is text.
      {"block scalar text", "k: |\n  # not\n  # comment\n", "0-2"},
      {"quoted text", "k: \"a\n  # no\"\nj: 1\n", "0-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    check(c.text, c.expected);
  }
}

TEST(Folding, NoDocumentsNoFolds) {
  // Comments alone load as no document; a text that fails to load has none either.
  check("# a\n# b\n# c\n", "");
  check("a:\n  b: 1\n c: [\n# x\n# y\n", "");
}

} // namespace
