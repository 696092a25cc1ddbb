// The formatter's guarantees, each refused on a hand-made candidate that breaks it: a layout that
// changes a value, a tag, an anchor or the documents; one that drops, adds or alters a comment;
// one that a second formatting would change again; one that does not load. The right candidate
// passes, so each row fails if its check is taken out of `check_candidate`.
#include "editing/formatter/check.hpp"
#include "editing/formatter/format_yaml.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editing::formatter {
namespace {

struct Case {
  const char* name;
  std::string original;
  std::string candidate;
  CheckFailure expected;
};

// "a: 1 # c" and a flow sequence: the formatted form writes two spaces before the comment.
const std::string kOriginal = "a: 1 # c\nb: [x,   y]\n";
const std::string kFormatted = "a: 1  # c\nb: [x, y]\n";

void run(const std::vector<Case>& cases, const YamlFormatOptions& options = {},
         Stability stability = Stability::Required) {
  for (const auto& c : cases)
    EXPECT_EQ(check_candidate(c.original, c.candidate, options, stability), c.expected)
        << c.name << "\noriginal:\n"
        << c.original << "candidate:\n"
        << c.candidate;
}

TEST(FormatterGuarantees, TheFormattedTextPasses) {
  ASSERT_EQ(format_yaml(kOriginal, {}), kFormatted);
  run({
      {"formatted", kOriginal, kFormatted, CheckFailure::None},
      {"the text itself, formatted already", kFormatted, kFormatted, CheckFailure::None},
      {"nothing but blank lines gives nothing", "\n\n", "", CheckFailure::None},
      {"comments without documents stay", "# only\n", "# only\n", CheckFailure::None},
  });
}

TEST(FormatterGuarantees, OtherDataIsRefused) {
  run({
      {"a value changed", kOriginal, "a: 2  # c\nb: [x, y]\n", CheckFailure::DataDiffers},
      {"a string where an int stood", kOriginal, "a: \"1\"  # c\nb: [x, y]\n",
       CheckFailure::DataDiffers},
      {"an item dropped", kOriginal, "a: 1  # c\nb: [x]\n", CheckFailure::DataDiffers},
      {"a key moved under another", "outer:\n  inner:\n    a: 1\n", "outer:\n  inner:\n  a: 1\n",
       CheckFailure::DataDiffers},
      {"an anchor dropped", "a: &x 1\nb: *x\n", "a: 1\nb: 1\n", CheckFailure::DataDiffers},
      {"two documents made one", "a: 1\n---\nb: 2\n", "a: 1\nb: 2\n", CheckFailure::DataDiffers},
      {"a document made of nothing", "a: 1\n", "", CheckFailure::DataDiffers},
  });
}

TEST(FormatterGuarantees, ChangedCommentsAreRefused) {
  run({
      {"a comment dropped", kOriginal, "a: 1\nb: [x, y]\n", CheckFailure::CommentChanged},
      {"a comment written twice", kOriginal, "# c\na: 1  # c\nb: [x, y]\n",
       CheckFailure::CommentChanged},
      {"a comment's text changed", kOriginal, "a: 1  #c\nb: [x, y]\n",
       CheckFailure::CommentChanged},
      {"a comment added", kOriginal, "a: 1  # c\nb: [x, y]  # new\n", CheckFailure::CommentChanged},
      {"a comment made part of a value", kOriginal, "a: '1 # c'\n", CheckFailure::DataDiffers},
      {"the comments of a text without documents erased", "# keep me\n", "",
       CheckFailure::CommentChanged},
  });
}

TEST(FormatterGuarantees, ALayoutThatFormatsAgainDifferentlyIsRefused) {
  const std::vector<Case> unstable = {
      {"spacing left in a flow sequence", kOriginal, "a: 1  # c\nb: [x,   y]\n",
       CheckFailure::NotIdempotent},
      {"one space before a comment", kOriginal, "a: 1 # c\nb: [x, y]\n",
       CheckFailure::NotIdempotent},
      {"blank lines where nothing was", "\n\n", "\n", CheckFailure::NotIdempotent},
  };
  run(unstable);
  // A range edit leaves the rest of the text as the user wrote it: stability is not asked.
  for (const auto& c : unstable)
    EXPECT_EQ(check_candidate(c.original, c.candidate, {}, Stability::NotRequired),
              CheckFailure::None)
        << c.name;
}

TEST(FormatterGuarantees, ACandidateThatDoesNotLoadIsRefused) {
  run({
      {"an unclosed flow sequence", kOriginal, "a: 1  # c\nb: [x, y\n", CheckFailure::DoesNotLoad},
      {"a tab as indentation", "a:\n  b: 1\n", "a:\n\tb: 1\n", CheckFailure::DoesNotLoad},
      // An original that does not load accepts nothing but itself.
      {"a broken original changed", "a: [\n", "a: []\n", CheckFailure::DoesNotLoad},
      {"a broken original kept", "a: [\n", "a: [\n", CheckFailure::None},
  });
}

TEST(FormatterGuarantees, DuplicateRemovalIsExpectedOnlyWhenAsked) {
  YamlFormatOptions remove;
  remove.remove_duplicate_keys = true;
  run({{"the last entry kept", "a: 1\nb: 2\na: 3\n", "b: 2\na: 3\n", CheckFailure::None},
       {"the first entry kept", "a: 1\nb: 2\na: 3\n", "a: 1\nb: 2\n", CheckFailure::DataDiffers}},
      remove);
  run({{"entries dropped without being asked", "a: 1\nb: 2\na: 3\n", "b: 2\na: 3\n",
        CheckFailure::DataDiffers}});
}

} // namespace
} // namespace editing::formatter
