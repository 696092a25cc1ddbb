// Custom tags: parsing of the declared entries, then unknown tags and kind mismatches over
// YAML texts.
#include "lint/custom_tag.hpp"
#include "lint/custom_tags_validation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lint_check.hpp"

namespace {

using lint::custom_tag::CustomTag;
using lint::custom_tag::CustomTagKind;
using lint::custom_tag::parse_custom_tag;

// Name and kind are compared together. A kind of nullopt means that no kind was split off and the
// whole entry is the tag name.
struct ParseCase {
  std::string entry;
  CustomTag expected;
};

// A kind is split off only when the entry ends in a single space and a kind word, in any letter
// case. "!a b mapping" gives the name "!a b", while a double space, a tab, a trailing space or an
// unknown word such as "list" leaves the entry whole. A lone "scalar" has no space before it, so
// it is a name, but " scalar" gives an empty name.
TEST(ParseCustomTag, Table) {
  const ParseCase cases[] = {
      {"!ref scalar", {"!ref", CustomTagKind::Scalar}},
      {"!ref Sequence", {"!ref", CustomTagKind::Sequence}},
      {"!ref MAPPING", {"!ref", CustomTagKind::Mapping}},
      {"!ref list", {"!ref list", std::nullopt}},
      {"!ref", {"!ref", std::nullopt}},
      {"!a b mapping", {"!a b", CustomTagKind::Mapping}},
      {"!ref  scalar", {"!ref  scalar", std::nullopt}},
      {" scalar", {"", CustomTagKind::Scalar}},
      {"!ref scalar ", {"!ref scalar ", std::nullopt}},
      {"!ref ", {"!ref ", std::nullopt}},
      {"", {"", std::nullopt}},
      {"scalar", {"scalar", std::nullopt}},
      {"!ref\tscalar", {"!ref\tscalar", std::nullopt}},
      {"!ref scal\xC3\xA4r", {"!ref scal\xC3\xA4r", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(parse_custom_tag(c.entry), c.expected);
  }
}

// Entries go through the real parser, so rows are written just as a user declares tags. Their
// order is kept, because the first entry for a name decides.
std::string check(std::string_view text, const std::vector<std::string>& entries) {
  std::vector<CustomTag> tags;
  for (const auto& entry : entries)
    tags.push_back(parse_custom_tag(entry));
  return lint_test::render(
      lint::custom_tags_validation::validate_custom_tags(lint_test::load(text), tags));
}

// An empty tag list switches the check off. Rows that expect an unknown tag therefore declare at
// least one unrelated entry, such as "!x" or "!z".
struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> tags;
  std::string expected;
};

// Diagnostics are placed on the tagged node's content, not on the tag: in "c: !other y" the tag
// starts at column 3, but the range is 10-11, the "y". For a block mapping the range starts at its
// first key, on the line after the tag.
TEST(CustomTags, Table) {
  const Case cases[] = {
      {"mismatch, accepted, unknown",
       "a: !ref [1]\nb: !env x\nc: !other y",
       {"!ref scalar", "!env"},
       "tagTypeMismatch W 0:8-0:10 Tag !ref expects a scalar but got a sequence\n"
       "unknownTag W 2:10-2:11 Unknown tag: !other\n"},
      {"standard tags are never looked up",
       "a: !!str x\nb: !!map {}\nc: !<tag:yaml.org,2002:int> 1",
       {"!x"},
       ""},
      {"no declared tags: nothing at all", "a: !other y", {}, ""},
      {"a tag on a key", "!k a: 1", {"!x"}, "unknownTag W 0:3-0:4 Unknown tag: !k\n"},
      {"the first of two entries wins",
       "x: !a 1",
       {"!a mapping", "!a scalar"},
       "tagTypeMismatch W 0:6-0:7 Tag !a expects a mapping but got a scalar\n"},
      {"matching kinds",
       "m: !m {a: 1}\ns: !s [1]\nc: !c x",
       {"!m mapping", "!s sequence", "!c scalar"},
       ""},
      {"expected sequence got mapping",
       "m: !s\n  a: 1",
       {"!s sequence"},
       "tagTypeMismatch W 1:2-1:6 Tag !s expects a sequence but got a mapping\n"},
      {"%TAG prefixes resolve before lookup",
       "%TAG !e! tag:example.com,2000:\n---\na: !e!foo 1",
       {"tag:example.com,2000:foo scalar"},
       ""},
      {"resolved text is what is compared",
       "%TAG !e! tag:example.com,2000:\n---\na: !e!foo 1",
       {"!e!foo"},
       "unknownTag W 2:10-2:11 Unknown tag: tag:example.com,2000:foo\n"},
      {"parent before child, key before value",
       "!p {!k a: !v [!i 1]}",
       {"!z"},
       "unknownTag W 0:3-0:19 Unknown tag: !p\n"
       "unknownTag W 0:7-0:8 Unknown tag: !k\n"
       "unknownTag W 0:13-0:18 Unknown tag: !v\n"
       "unknownTag W 0:17-0:18 Unknown tag: !i\n"},
      {"every document",
       "!a x\n---\n!b y",
       {"!z"},
       "unknownTag W 0:3-0:4 Unknown tag: !a\nunknownTag W 2:3-2:4 Unknown tag: !b\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.text, c.tags), c.expected);
  }
}

// Uses the collector directly with an empty table. The validator would return nothing without
// declared tags, whereas here every custom tag met counts as unknown, so following the alias to
// its target would add a second line to the output.
TEST(CustomTags, AliasesAreNeverExamined) {
  const auto documents = lint_test::load("a: &x !t 1\nb: *x");
  std::vector<lsp_types::Diagnostic> out;
  lint::custom_tags_validation::TagTable table;
  lint::custom_tags_validation::collect_tag_diagnostics(documents[0].root, table, out, 0,
                                                        documents[0].line_index());
  EXPECT_EQ(lint_test::render(out), "unknownTag W 0:9-0:10 Unknown tag: !t\n");
}

} // namespace
