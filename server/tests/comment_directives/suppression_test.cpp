// Suppression comments: which directive lines are read, what their code lists mean, and which
// (line, code) pairs the resulting map silences.
#include <gtest/gtest.h>

#include "comment_directives/suppression.hpp"

#include <string>
#include <vector>

namespace {

using namespace comment_directives;

// One lookup in the finished map. Lines count from 0, so a directive on the fourth line of a text
// has number 3 and its rule is asked for at 4.
struct Query {
  std::uint32_t line;
  // An empty code is matched by a rule for all codes but not by a code list, which lets a query
  // tell the two apart.
  std::string_view code;
  bool silenced;
};

struct Case {
  const char* name;
  std::string_view text;
  std::vector<Query> queries;
};

// The message names case, line and code because one call makes several checks and a failed one
// does not end it.
void check(const Case& c) {
  const SuppressionMap map = build_suppression_map(c.text);
  for (const Query& q : c.queries) {
    EXPECT_EQ(map.is_suppressed(q.line, q.code), q.silenced)
        << c.name << ": line " << q.line << ", code \"" << q.code << "\"";
  }
}

TEST(Suppression, DirectivesAndTheDiagnosticsTheySilence) {
  const Case cases[] = {
      {"next-line directive covers only the line after it",
       "a: 1\nb: 2\nc: 3\n# kavex-yaml-disable-next-line\nd: [\ne: 5\n",
       {{4, "yamlSyntax", true},
        {4, "", true},
        {3, "yamlSyntax", false},
        {5, "yamlSyntax", false},
        {0, "yamlSyntax", false}}},
      {"a code list silences only its codes",
       "# kavex-yaml-disable-next-line flowMap, duplicateKey\nx: {}\n",
       {{1, "flowMap", true},
        {1, "duplicateKey", true},
        {1, "flowSeq", false},
        {1, "", false},
        {1, "FlowMap", false}}},
      {"codes separated only by a space form one code",
       "# kavex-yaml-disable-next-line flowMap duplicateKey\nx: {}\n",
       {{1, "flowMap", false}, {1, "duplicateKey", false}, {1, "flowMap duplicateKey", true}}},
      {"a list of only commas and space silences everything",
       "# kavex-yaml-disable-next-line , ,\t,\nx: {}\n",
       {{1, "flowMap", true}, {1, "", true}}},
      {"nothing is needed between the directive and its list",
       "# kavex-yaml-disable-next-lineflowMap\nx: {}\n",
       {{1, "flowMap", true}, {1, "flowSeq", false}}},
      {"directive without the space after the hash is none",
       "#kavex-yaml-disable-next-line\nx: {}\n#kavex-yaml-disable-file\n",
       {{1, "flowMap", false}, {3, "flowMap", false}}},
      {"directive in capital letters is none",
       "# KAVEX-YAML-DISABLE-NEXT-LINE\nx\n# Kavex-yaml-disable-file\n",
       {{1, "x", false}, {2, "x", false}}},
      {"two spaces after the hash is no directive",
       "#  kavex-yaml-disable-next-line\nx\n",
       {{1, "x", false}}},
      {"directive on the last line silences nothing",
       "a: 1\n# kavex-yaml-disable-next-line",
       {{0, "x", false}, {1, "x", false}, {2, "x", true}}},
      {"trailing comment after content is no directive",
       "a: 1 # kavex-yaml-disable-next-line\nb: 2 # kavex-yaml-disable-file\n",
       {{1, "x", false}, {2, "x", false}, {0, "x", false}}},
      {"indented file directive with trailing space silences everything",
       "a: 1\n    # kavex-yaml-disable-file   \t\nb: [\n",
       {{0, "yamlSyntax", true}, {2, "", true}, {4000000000u, "schemaType", true}}},
      {"only the first file directive counts",
       "# kavex-yaml-disable-file flowMap\nx: {}\n# kavex-yaml-disable-file yamlSyntax\n"
       "# kavex-yaml-disable-file\n",
       {{1, "flowMap", true}, {1, "yamlSyntax", false}, {1, "", false}}},
      {"file rule and line rule both apply",
       "# kavex-yaml-disable-file flowMap\n# kavex-yaml-disable-next-line flowSeq\nx: []\n",
       {{2, "flowMap", true},
        {2, "flowSeq", true},
        {3, "flowMap", true},
        {3, "flowSeq", false},
        {2, "", false}}},
      {"CR LF line ends",
       "a: 1\r\n# kavex-yaml-disable-next-line  flowMap \r\nx: {}\r\n",
       {{2, "flowMap", true}, {2, "flowMap \r", false}}},
      {"a lone CR ends no line",
       "a: 1\r# kavex-yaml-disable-next-line\rx: {}\r",
       {{1, "flowMap", false}, {0, "flowMap", false}}},
      {"a lone CR is trimmed like space; what follows it becomes the code list",
       "\r# kavex-yaml-disable-next-line\rx: {}\r",
       {{1, "x: {}", true}, {1, "flowMap", false}, {0, "x: {}", false}}},
      {"Unicode spaces around the directive and its codes",
       "\xC2\xA0\xE3\x80\x80# kavex-yaml-disable-next-line\xE2\x80\x83"
       "flowMap\xE2\x80\xA8,\xC2\x85keyOrder\xE2\x80\x80\nx\n",
       {{1, "flowMap", true}, {1, "keyOrder", true}, {1, "x", false}}},
      {"zero-width space is not space: directive not at line start",
       "\xE2\x80\x8B# kavex-yaml-disable-file\n",
       {{0, "x", false}, {1, "x", false}}},
      {"directive inside a block scalar counts",
       "s: |\n  # kavex-yaml-disable-next-line\n  text\n",
       {{2, "x", true}}},
      {"later next-line directives stack per line",
       "# kavex-yaml-disable-next-line a\n# kavex-yaml-disable-next-line b\nx\n",
       {{1, "a", true}, {1, "b", false}, {2, "b", true}, {2, "a", false}}},
      {"empty text", "", {{0, "", false}, {1, "", false}}},
  };
  for (const Case& c : cases) {
    check(c);
  }
}

TEST(Suppression, MapHoldsOneRulePerDirective) {
  const SuppressionMap map = build_suppression_map(
      "# kavex-yaml-disable-next-line a, b\n\n# kavex-yaml-disable-next-line\n"
      "# kavex-yaml-disable-file c\n");
  ASSERT_EQ(map.line_rules.size(), 2u);
  // The text has "a, b"; parsing "a,b" gives an equal rule because space around a code is dropped.
  EXPECT_EQ(map.line_rules.at(1), parse_rule("a,b"));
  EXPECT_EQ(map.line_rules.at(3), SuppressionRule{SuppressionRule::All{}});
  // Has to stop the test when there is no file rule, as the next line dereferences it.
  ASSERT_TRUE(map.file_rule);
  EXPECT_EQ(*map.file_rule, parse_rule(" c "));
}

// An empty list means all codes, not none, and so does a list with nothing left once its blank
// pieces are dropped. In " a ,b,, a " the blank piece goes and the second a adds nothing, leaving
// a and b. Case counts, so A and a are two codes.
TEST(Suppression, ParseRule) {
  using Codes = SuppressionRule::Codes;
  struct RuleCase {
    std::string_view text;
    SuppressionRule want;
  };
  const RuleCase cases[] = {
      {"", {SuppressionRule::All{}}},
      {"  \t ", {SuppressionRule::All{}}},
      {",", {SuppressionRule::All{}}},
      {" , , ", {SuppressionRule::All{}}},
      {"a", {Codes{{"a"}}}},
      {" a ,b,, a ", {Codes{{"a", "b"}}}},
      {"a b", {Codes{{"a b"}}}},
      {"A,a", {Codes{{"A", "a"}}}},
      {"a,\xE3\x80\x80", {Codes{{"a"}}}},
  };
  for (const RuleCase& c : cases) {
    EXPECT_EQ(parse_rule(c.text), c.want) << c.text;
  }
}

// The line after the largest line number stays the largest number instead of wrapping to 0.
TEST(Suppression, RuleOnTheLastPossibleLineDoesNotWrap) {
  // Filled by hand, since a text that reaches this line would need billions of line ends.
  SuppressionMap map;
  map.line_rules.emplace(4294967295u, SuppressionRule{SuppressionRule::All{}});
  EXPECT_TRUE(map.is_suppressed(4294967295u, "x"));
  EXPECT_FALSE(map.is_suppressed(0, "x"));
}

} // namespace
