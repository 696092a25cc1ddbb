// Unresolved aliases and unused anchors: per document, aliases first, then anchors, each in
// pre-order; exact messages, ranges and the Unnecessary tag.
#include "lint/anchors.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lint_check.hpp"

namespace {

// Runs the validator once over all documents in the text and renders the whole result, so a row
// also fails on an extra, missing or reordered diagnostic. Lines and columns count from 0 and the
// end is exclusive: in "a: &x 1" the anchor is 0:3-0:5.
std::string check(std::string_view text) {
  return lint_test::render(lint::anchors::validate_unused_anchors(lint_test::load(text)));
}

// The name only labels a failure. The expected text is the complete output, so an empty string
// demands that nothing is reported, and each expected line needs its closing line break.
struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(Anchors, Table) {
  // The range must cover the sigil and the full name: 3 + 1 + 150 gives the end column 154.
  const std::string long_alias(150, 'q');
  // The two-byte character fills bytes 100 and 101, so a cut at exactly 100 bytes would split it.
  // The expected message keeps it whole, 101 bytes before the dots. The range still counts
  // characters: 3 + 1 + 99 + 1 + 50 = 154.
  const std::string mixed = std::string(99, 'm') + "\xC3\xA9" + std::string(50, 'n');
  const Case cases[] = {
      {"unresolved alias, then unused anchor on the node", "a: &x 1\nb: *y",
       "unresolvedAlias E 1:3-1:5 Alias 'y' has no matching anchor\n"
       "unusedAnchor W 0:3-0:5 unnecessary Anchor 'x' is never used\n"},
      {"alias before its anchor still resolves", "a: *x\nb: &x 1", ""},
      // Editors grey out what an Unnecessary diagnostic covers: the "&name" alone, never the
      // value it stands on.
      {"anchor on a mapping covers the property, not the mapping", "m: &m\n  a: 1\n",
       "unusedAnchor W 0:3-0:5 unnecessary Anchor 'm' is never used\n"},
      {"anchor on a scalar covers the property, not the scalar", "k: &foo bar\n",
       "unusedAnchor W 0:3-0:7 unnecessary Anchor 'foo' is never used\n"},
      {"anchor with a tag after it covers the anchor alone", "k: &a !!str v\n",
       "unusedAnchor W 0:3-0:5 unnecessary Anchor 'a' is never used\n"},
      {"anchor with a tag before it covers the anchor alone", "k: !!str &a v\n",
       "unusedAnchor W 0:9-0:11 unnecessary Anchor 'a' is never used\n"},
      {"anchor on an empty value", "k: &e\nj: 1\n",
       "unusedAnchor W 0:3-0:5 unnecessary Anchor 'e' is never used\n"},
      {"one alias uses both anchors of one name", "a: &x 1\nb: &x 2\nc: *x", ""},
      {"a name defined twice and unused gives two", "a: &x 1\nb: &x 2",
       "unusedAnchor W 0:3-0:5 unnecessary Anchor 'x' is never used\n"
       "unusedAnchor W 1:3-1:5 unnecessary Anchor 'x' is never used\n"},
      {"anchors on keys and aliases as keys count", "&k a: 1\n*k : 2", ""},
      {"pre-order: key before value, parent before child (a block mapping starts at its first key)",
       "&p p: &q\n  &r r: *z1\n*z2 : &s [&t 1]",
       "unresolvedAlias E 1:8-1:11 Alias 'z1' has no matching anchor\n"
       "unresolvedAlias E 2:0-2:3 Alias 'z2' has no matching anchor\n"
       "unusedAnchor W 0:0-0:2 unnecessary Anchor 'p' is never used\n"
       "unusedAnchor W 0:6-0:8 unnecessary Anchor 'q' is never used\n"
       "unusedAnchor W 1:2-1:4 unnecessary Anchor 'r' is never used\n"
       "unusedAnchor W 2:6-2:8 unnecessary Anchor 's' is never used\n"
       "unusedAnchor W 2:10-2:12 unnecessary Anchor 't' is never used\n"},
      {"anchors of another document never resolve", "a: &x 1\n---\nb: *x",
       "unusedAnchor W 0:3-0:5 unnecessary Anchor 'x' is never used\n"
       "unresolvedAlias E 2:3-2:5 Alias 'x' has no matching anchor\n"},
      {"each document on its own", "- &x 1\n- *x\n---\n- &x 2\n- *x", ""},
      {"alias names are never shortened", "a: *" + long_alias,
       "unresolvedAlias E 0:3-0:154 Alias '" + long_alias + "' has no matching anchor\n"},
      {"anchor names are shortened past 100 bytes", "a: &" + mixed + " 1",
       "unusedAnchor W 0:3-0:154 unnecessary Anchor '" + std::string(99, 'm') +
           "\xC3\xA9...' is never used\n"},
      {"columns in characters", "\xC3\xA9: &x \xC3\xA9\xC3\xA9",
       "unusedAnchor W 0:3-0:5 unnecessary Anchor 'x' is never used\n"},
      {"no anchors, no aliases", "a: [1, {b: c}]", ""},
  };
  // A failed expectation does not end the loop, so one run shows every row that broke.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.text), c.expected);
  }
}

TEST(Anchors, NoDocumentsNoDiagnostics) {
  EXPECT_TRUE(lint::anchors::validate_unused_anchors({}).empty());
}

// Calls the collector directly, because the validator reports nothing for this text: the alias
// resolves and the anchor is used.
TEST(Anchors, CollectGivesPropertyRangesAndNamesWithoutSigils) {
  using lint::anchors::AnchorEntry;
  const auto documents = lint_test::load("a: &x [1]\nb: *x\n");
  std::vector<AnchorEntry> anchors;
  std::vector<AnchorEntry> aliases;
  // The 0 is the root's own level, from which the depth limit is counted. The line index must come
  // from the same document as the root, since it turns offsets into the positions checked below.
  lint::anchors::collect_anchors_and_aliases(documents[0].root, anchors, aliases, 0,
                                             documents[0].line_index());
  // These sizes are asserted rather than expected because the lines below index element 0, which
  // is undefined on an empty vector.
  ASSERT_EQ(anchors.size(), 1u);
  ASSERT_EQ(aliases.size(), 1u);
  // The range is two characters wide for a one-letter name: it takes in the "&" that the name
  // leaves out, and stops before "[1]".
  EXPECT_EQ(anchors[0], (AnchorEntry{"x", {{0, 3}, {0, 5}}}));
  EXPECT_EQ(aliases[0], (AnchorEntry{"x", {{1, 3}, {1, 5}}}));
}

} // namespace
