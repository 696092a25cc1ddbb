// The check of a large candidate, one document at a time, gives the verdict of the whole check:
// on hand-made candidates that break a guarantee across or at the "---" between documents (a
// blank line or a comment before it, a document made two, a comment moved into the next
// document), and on every input of the YAML test suite, unchanged and formatted.
#include "editing/formatter/check.hpp"
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/same_data.hpp"

#include "yaml_parser/loader.hpp"
#include "yaml_test_suite.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editing::formatter {
namespace {

/// The verdicts of the whole check and of the check by document, for `candidate` as a
/// replacement of `original`.
struct Verdicts {
  CheckFailure whole = CheckFailure::None;
  CheckFailure by_document = CheckFailure::None;
};

Verdicts verdicts(const std::string& original, const std::string& candidate,
                  const YamlFormatOptions& options = {},
                  Stability stability = Stability::Required) {
  auto loaded = yaml_parser::loader::load(original);
  if (!loaded)
    return {CheckFailure::DoesNotLoad, CheckFailure::DoesNotLoad};
  const auto comments = scan_comments(original, *loaded);
  if (options.remove_duplicate_keys)
    for (auto& d : *loaded)
      remove_duplicate_keys(d.root);
  const CheckedOriginal checked{original, *loaded, comments, text_read_alike(original, *loaded)};
  // Small candidates are checked whole by `check_candidate`.
  return {check_candidate(checked, candidate, options, stability),
          check_candidate_by_document(checked, candidate, options, stability)};
}

struct Case {
  const char* name;
  std::string original;
  std::string candidate;
  CheckFailure expected;
};

TEST(CheckByDocument, GivesTheWholeChecksVerdictAtDocumentBoundaries) {
  const std::string two = "a: 1\n---\nb: [x,   y]\n";
  const std::vector<Case> cases = {
      {"formatted", two, "a: 1\n---\nb: [x, y]\n", CheckFailure::None},
      // A blank line before "---" stays one blank line; two become one.
      {"one blank line before the marker", "a: 1\n\n---\nb: 2\n", "a: 1\n\n---\nb: 2\n",
       CheckFailure::None},
      {"two blank lines before the marker", "a: 1\n\n---\nb: 2\n", "a: 1\n\n\n---\nb: 2\n",
       CheckFailure::NotIdempotent},
      {"comments and blank lines before the marker", "a: 1\n\n# c\n\n---\nb: 2\n",
       "a: 1\n\n# c\n\n---\nb: 2\n", CheckFailure::None},
      {"a comment on the marker line", "a: 1\n--- # c\nb: 2\n", "a: 1\n---  # c\nb: 2\n",
       CheckFailure::None},
      {"a comment moved into the next document", "a: 1\n# c\n---\nb: 2\n", "a: 1\n---\n# c\nb: 2\n",
       CheckFailure::None},
      {"comments before the first marker", "# head\n---\na: 1\n---\nb: 2\n",
       "# head\n---\na: 1\n---\nb: 2\n", CheckFailure::None},
      {"a document end and a bare document after it", "a: 1\n...\nb: 2\n", "a: 1\n...\n---\nb: 2\n",
       CheckFailure::None},
      {"a bare document after an end, kept bare", "a: 1\n...\n---\nb: 2\n...\nc: 3\n",
       "a: 1\n...\n---\nb: 2\n...\nc: 3\n", CheckFailure::NotIdempotent},
      // A kept block scalar's last empty lines are its value, not blank lines.
      {"a kept block scalar before the marker", "a: |+\n  x\n\n---\nb: 2\n",
       "a: |+\n  x\n\n---\nb: 2\n", CheckFailure::None},
      {"a clipped block scalar before the marker", "a: |\n  x\n\n---\nb: 2\n",
       "a: |\n  x\n\n---\nb: 2\n", CheckFailure::None},
      {"an empty document", "---\n---\na: 1\n", "---\n---\na: 1\n", CheckFailure::None},
      {"a value changed in the second document", two, "a: 1\n---\nb: [x, z]\n",
       CheckFailure::DataDiffers},
      {"one document made two", "a: 1\nb: 2\n", "a: 1\n---\nb: 2\n", CheckFailure::DataDiffers},
      {"two documents made three", two, "a: 1\n---\nb: [x, y]\n---\n", CheckFailure::DataDiffers},
      {"a comment added in the last document", two, "a: 1\n---\nb: [x, y]  # new\n",
       CheckFailure::CommentChanged},
      {"a comment dropped before the marker", "a: 1\n# c\n---\nb: 2\n", "a: 1\n---\nb: 2\n",
       CheckFailure::CommentChanged},
      {"a broken second document", two, "a: 1\n---\nb: [x, y\n", CheckFailure::DoesNotLoad},
      {"spacing left in the second document", two, two, CheckFailure::NotIdempotent},
      // Directives and "\r" breaks are checked whole: the same verdicts.
      {"a directive", "%YAML 1.2\n---\na: 1\n---\nb: 2\n", "%YAML 1.2\n---\na: 1\n---\nb: 2\n",
       CheckFailure::None},
      {"carriage returns", "a: 1\r\n---\r\nb: 2\r\n", "a: 1\r\n---\r\nb: 2\r\n",
       CheckFailure::NotIdempotent},
  };
  for (const auto& c : cases) {
    const Verdicts v = verdicts(c.original, c.candidate);
    EXPECT_EQ(v.whole, c.expected) << c.name;
    EXPECT_EQ(v.by_document, v.whole) << c.name << "\ncandidate:\n" << c.candidate;
  }
}

TEST(CheckByDocument, KeepsTheOptionsOfTheTextsEnd) {
  YamlFormatOptions no_final_break;
  no_final_break.insert_final_newline = false;
  const std::string original = "a: 1\n---\nb: 2\n";
  for (const auto& [candidate, expected] : std::vector<std::pair<std::string, CheckFailure>>{
           {"a: 1\n---\nb: 2", CheckFailure::None},
           {"a: 1\n---\nb: 2\n", CheckFailure::NotIdempotent},
       }) {
    const Verdicts v = verdicts(original, candidate, no_final_break);
    EXPECT_EQ(v.whole, expected) << candidate;
    EXPECT_EQ(v.by_document, v.whole) << candidate;
  }
  // Range edits ask no stability: the user's layout passes in every document.
  const Verdicts unstable =
      verdicts("a: [x,  y]\n---\nb: 2\n\n\n---\nc: 3\n", "a: [x,  y]\n---\nb: 2\n\n\n---\nc: 3\n",
               {}, Stability::NotRequired);
  EXPECT_EQ(unstable.whole, CheckFailure::None);
  EXPECT_EQ(unstable.by_document, CheckFailure::None);
}

TEST(CheckByDocument, AgreesWithTheWholeCheckOnTheYamlTestSuite) {
  const auto suite = yaml_parser::testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  std::size_t split = 0;
  for (const auto& c : suite.cases()) {
    if (!yaml_parser::loader::load(c.input))
      continue;
    const std::string formatted = format_yaml(c.input, {});
    for (const std::string* candidate : {&c.input, &formatted}) {
      const Verdicts v = verdicts(c.input, *candidate);
      EXPECT_EQ(v.by_document, v.whole) << c.id << "\ncandidate:\n" << *candidate;
    }
    split += c.input.find("\n---") != std::string::npos ? 1 : 0;
  }
  // The suite holds many texts of several documents: the cut is exercised, not skipped.
  EXPECT_GT(split, 30u);
}

} // namespace
} // namespace editing::formatter
