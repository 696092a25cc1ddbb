// Anchor navigation over annotated inputs: "^" is the cursor, "[[ ]]" the spans the answer must
// hold, in its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotated.hpp"
#include "navigation/references.hpp"
#include "navigation/rename.hpp"
#include "query_checks.hpp"
#include "yaml_parser/loader.hpp"
#include "yaml_test_suite.hpp"

namespace {

namespace refs = navigation::references;
namespace ren = navigation::rename;
using test_support::annotate;
using yaml_parser::Span;

std::vector<yaml_parser::Document> load(const std::string& text) {
  auto loaded = yaml_parser::loader::load(text);
  EXPECT_TRUE(loaded) << text;
  return loaded ? std::move(*loaded) : std::vector<yaml_parser::Document>{};
}

// Expected: the one marked range, or no definition when the text marks none.
TEST(GotoDefinition, FromAnAliasToTheFirstAnchorOfItsNameInItsDocument) {
  const char* cases[] = {
      "a: [[&base]] 1\nb: *ba^se\n",
      "a: &ba^se 1\nb: *base\n",               // on the anchor itself: nothing
      "a: [[&x]] 1\nb: &x 2\nc: *^x\n",        // defined again: the first one
      "a: [[&x]] 1\nb: *^x\nc: &x 2\nd: *x\n", // alias before the second definition
      "a: *^x\nb: [[&x]] 1\n",                 // alias before its anchor
      "a: *^nope\n",                           // no anchor of that name
      "a: &x 1\nb: *x^\n",                     // the end of the alias is outside it
      "a: &x 1\nb: ^ *x\n",                    // before the alias
      "a: &x 1\n---\nb: [[&x]] 2\nc: *^x\n",   // anchors are per document
      "a: [[&x]] 1\nc: *^x\n---\nb: &x 2\n",
      "base: [[&b]] {x: 1}\nuse: *^b\n", // anchors on collections
      "- &s [1, 2]\n- *s^\n",
      "- [[&s]] [1, 2]\n- ^*s\n",
      "\xc3\xa9\xc3\xa9: [[&x]] 1\n\xc3\xbc: *^x\n", // columns in characters
      "m: [[&m]]\n  k: v\nuse: *^m\n",               // an anchor alone on its line
      "{a: [[&f]] 1, b: *^f}\n",
      "? [[&k]] key\n: v\nw: *^k\n",
  };
  for (const char* c : cases) {
    auto a = annotate(c);
    auto docs = load(a.text);
    auto definition = refs::goto_definition(docs, *a.offset);
    if (a.spans.empty()) {
      EXPECT_FALSE(definition) << c;
      continue;
    }
    ASSERT_TRUE(definition) << c;
    EXPECT_EQ(*definition, a.spans.front()) << c;
  }
}

TEST(FindReferences, ListsTheAliasesLedByTheFirstAnchorWhenAsked) {
  struct Case {
    const char* text;
    bool include_declaration;
  };
  const Case cases[] = {
      {"a: [[&x]] 1\nb: [[*x]]\nc: [[*^x]]\n", true},
      {"a: &^x 1\nb: [[*x]]\nc: [[*x]]\n", false},
      {"a: [[&^x]] 1\nb: [[*x]]\nc: [[*x]]\n", true},
      {"a: [[*^y]]\nb: [[*y]]\n", true}, // no anchor: the aliases alone
      {"a: [[&x]] 1\nb: &x 2\nc: [[*^x]]\nd: *y\n", true},
      {"a: &x 1\nb: *x\n---\nc: [[&x]] 2\nd: [[*^x]]\n", true},
      {"a: &x 1\nb: *x\n^c: 3\n", true}, // on neither
      {"a: &x 1\nb: *x^\n", true},
      {"a: &x {p: [[*x]], q: [[*^x]]}\n", false},
  };
  for (const auto& c : cases) {
    auto a = annotate(c.text);
    auto docs = load(a.text);
    EXPECT_EQ(refs::find_references(docs, *a.offset, c.include_declaration), a.spans) << c.text;
  }
}

TEST(FindReferences, TheDeclarationComesFirstAlsoAfterItsAliases) {
  auto a = annotate("a: [[*x]]\nb: [[*^x]]\nc: [[&x]] 1\n");
  auto docs = load(a.text);
  EXPECT_EQ(refs::find_references(docs, *a.offset, true),
            (std::vector<Span>{a.spans[2], a.spans[0], a.spans[1]}));
}

// The span is the name without its sigil: editors pre-fill the prompt with it and replace it.
TEST(PrepareRename, AnswersTheNameUnderTheCursorWithoutItsSigil) {
  const char* cases[] = {
      "a: &[[x^y]] 1\nb: *xy\n",
      "a: &xy 1\nb: ^*[[xy]]\n", // on the sigil
      "a: ^&[[xy]] 1\n",
      "a: &xy 1\nb: *xy^\n",
      "a: &xy 1^\n",
      "^a: &xy 1\n",
      "a: *[[u^ndefined]]\n",
      "- &[[\xC3\xA9^t\xC3\xA9]] [*\xC3\xA9t\xC3\xA9]\n", // characters beyond ASCII
  };
  for (const char* c : cases) {
    auto a = annotate(c);
    auto docs = load(a.text);
    auto span = ren::prepare_rename(docs, *a.offset);
    if (a.spans.empty()) {
      EXPECT_FALSE(span) << c;
    } else {
      EXPECT_EQ(span, a.spans.front()) << c;
    }
  }
}

// Expected: the edits over the marked spans, in their order, each "&" or "*" as the span began,
// followed by the new name.
TEST(Rename, RenamesEveryAnchorAndAliasOfTheNameInTheDocumentAnchorsFirst) {
  const char* cases[] = {
      "a: [[&x]] 1\nb: [[*x]]\nc: [[*^x]]\n",
      "a: [[&^x]] 1\nb: [[*x]]\n",
      "a: [[&x]] 1\nb: [[&x]] 2\nc: [[*^x]]\n", // every definition of the name
      "a: &x 1\nb: *x\n---\nc: [[&x]] 2\nd: [[*^x]]\n",
      "a: [[*^u]]\nb: [[*u]]\n",
      "a: &x 1\n^b: *x\n", // on neither
  };
  for (const char* c : cases) {
    auto a = annotate(c);
    auto docs = load(a.text);
    auto result = ren::rename(docs, *a.offset, "n-1.b_2");
    ASSERT_TRUE(result) << c;
    const auto& edits = *result;
    if (a.spans.empty()) {
      EXPECT_FALSE(edits) << c;
      continue;
    }
    ASSERT_TRUE(edits) << c;
    std::vector<ren::TextEdit> expected;
    for (const Span span : a.spans)
      expected.push_back(ren::TextEdit{span, std::string(1, a.text[span.start]) + "n-1.b_2"});
    EXPECT_EQ(*edits, expected) << c;
  }
}

TEST(Rename, EditsApplyToAnAliasBeforeItsAnchor) {
  auto a = annotate("a: *^x\nb: &x 1\n");
  auto docs = load(a.text);
  auto result = ren::rename(docs, *a.offset, "y");
  ASSERT_TRUE(result && *result);
  std::string error;
  EXPECT_EQ(test_support::apply_edits(a.text, **result, error), "a: *y\nb: &y 1\n");
  EXPECT_EQ(error, "");
}

// A name that cannot be used is an error that says why; a name written with either sigil
// ("&" or "*", as an editor that showed the occurrence pre-fills it) loses it.
TEST(Rename, TheNewNameMustBeAnAnchorName) {
  struct Case {
    std::string name;
    bool valid;         // is_valid_anchor_name
    std::string error;  // rename's message; empty: renamed
    const char* edited; // the text after the edits; null: not compared
  };
  const std::string longest(ren::kMaxNameBytes, 'a');
  const std::string too_long(ren::kMaxNameBytes + 1, 'a');
  auto holds = [](const char* what) {
    return std::string("An anchor name holds only ASCII letters, digits, '_', '-' and '.'; the "
                       "new name holds ") +
           what + ".";
  };
  const Case cases[] = {
      {"a", true, "", "a: &a 1\nb: *a\n"},
      {"Az09_-.", true, "", "a: &Az09_-. 1\nb: *Az09_-.\n"},
      {longest, true, "", nullptr},
      {"&y", false, "", "a: &y 1\nb: *y\n"},
      {"*y", false, "", "a: &y 1\nb: *y\n"},
      {"&" + longest, false, "", nullptr},
      {too_long, false, "The new name is longer than 256 bytes.", nullptr},
      {"", false, "The new name is empty.", nullptr},
      {"&", false, "The new name is empty.", nullptr},
      {"*", false, "The new name is empty.", nullptr},
      {"&&a", false, holds("'&'"), nullptr},
      {"&*a", false, holds("'*'"), nullptr},
      {"a b", false, holds("a space"), nullptr},
      {"a\tb", false, holds("a control character"), nullptr},
      {"a\n", false, holds("a control character"), nullptr},
      {"caf\xc3\xa9", false, holds("a character beyond ASCII"), nullptr},
      {"a,b", false, holds("','"), nullptr},
      {"[a", false, holds("'['"), nullptr},
      {"a]", false, holds("']'"), nullptr},
      {"{a", false, holds("'{'"), nullptr},
      {"a}", false, holds("'}'"), nullptr},
      {"a:b", false, holds("':'"), nullptr},
      {"a#b", false, holds("'#'"), nullptr},
      {"a&", false, holds("'&'"), nullptr},
  };
  auto a = annotate("a: &x 1\nb: *^x\n");
  auto docs = load(a.text);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ren::is_valid_anchor_name(c.name), c.valid);
    auto result = ren::rename(docs, *a.offset, c.name);
    if (!c.error.empty()) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(result);
    ASSERT_TRUE(*result);
    if (c.edited != nullptr) {
      std::string error;
      EXPECT_EQ(test_support::apply_edits(a.text, **result, error), c.edited);
      EXPECT_EQ(error, "");
    }
  }
}

// The name is checked only once there is something to rename: on neither an anchor nor an
// alias the answer is no edit, whatever the name.
TEST(Rename, NothingToRenameIsNoEditEvenForABadName) {
  auto a = annotate("a: &x 1\n^b: *x\n");
  auto docs = load(a.text);
  for (const char* name : {"y", "", "a b"}) {
    auto result = ren::rename(docs, *a.offset, name);
    ASSERT_TRUE(result) << name;
    EXPECT_FALSE(*result) << name;
  }
}

// Found by fuzzing: the alias ":0:0:" ends in ":" before a line break, which the loader reads as
// part of the name only there; under a new name the lines read differently and no longer load.
// Rename answers null rather than edits that break the text.
// An implicit key may hold at most 1024 characters: a longer anchor name in a key at that limit
// leaves a text that no longer loads.
TEST(Rename, RefusesWhenTheRenamedTextWouldNotLoad) {
  const std::string key = "[*a, " + std::string(1018, 'b') + "]";
  ASSERT_EQ(key.size(), 1024u);
  const std::string text = "- &a x\n- " + key + ": v\n";
  const std::uint32_t anchor = 3;
  auto docs = load(text);
  ASSERT_FALSE(docs.empty());
  EXPECT_TRUE(ren::prepare_rename(docs, anchor));
  auto result = ren::rename(docs, anchor, "renamed");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "With the new name 'renamed' the text would no longer load.");
}

TEST(Navigation, NoDocumentsAnswerNothing) {
  const std::vector<yaml_parser::Document> none;
  EXPECT_FALSE(refs::goto_definition(none, 0));
  EXPECT_TRUE(refs::find_references(none, 0, true).empty());
  EXPECT_FALSE(ren::prepare_rename(none, 0));
  auto renamed = ren::rename(none, 0, "a");
  ASSERT_TRUE(renamed);
  EXPECT_FALSE(*renamed);
}

// Every query at every position of every valid input of the YAML test suite keeps the rules of
// `check_navigation`; renaming the anchors and aliases there leaves texts that still load.
TEST(Navigation, EveryAnswerOverTheYamlTestSuiteKeepsTheRules) {
  const auto suite = yaml_parser::testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  std::size_t texts = 0;
  for (const auto* c : suite.valid_cases()) {
    const std::string& text = c->input;
    auto loaded = yaml_parser::loader::load(text);
    if (!loaded || loaded->empty())
      continue;
    ++texts;
    const auto& index = loaded->front().line_index();
    for (std::uint32_t offset = 0; offset <= text.size(); ++offset) {
      auto problem =
          test_support::check_navigation(*loaded, text, lsp_types::position_at(index, offset));
      if (!problem.empty()) {
        ADD_FAILURE() << c->id << " at byte " << offset << ": " << problem;
        break;
      }
    }
  }
  EXPECT_GT(texts, 100u);
}

} // namespace
