// All checks in one call: which run under which options, the order of their diagnostics (check by
// check, each over every document), and the merge of the declared custom tags.
#include "lint/lint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "document_store/parse_yaml.hpp"
#include "lint_check.hpp"

namespace {

using lint::LintOptions;
using lint::custom_tag::CustomTag;
using lint::custom_tag::CustomTagKind;

// One "<code> <severity E/W/I> <start line>" per diagnostic, joined by ", ".
std::string check(std::string_view text, const LintOptions& options) {
  std::string out;
  for (const auto& d : lint::lint(lint_test::load(text), options)) {
    if (!out.empty())
      out += ", ";
    out += d.code_text();
    switch (d.severity.value_or(lsp_types::DiagnosticSeverity::Hint)) {
    case lsp_types::DiagnosticSeverity::Error:
      out += " E ";
      break;
    case lsp_types::DiagnosticSeverity::Warning:
      out += " W ";
      break;
    case lsp_types::DiagnosticSeverity::Information:
      out += " I ";
      break;
    default:
      out += " ? ";
      break;
    }
    out += std::to_string(d.range.start.line);
  }
  return out;
}

LintOptions with_all_checks() {
  LintOptions options;
  options.key_ordering = true;
  options.custom_tags = {{"!known", std::nullopt}};
  return options;
}

// Every check has something to say about this text.
constexpr std::string_view every_check = "z: &x {b: 1}\n"   // unused anchor, flow mapping
                                         "c: *y\n"          // unresolved alias, key order
                                         "d: !t yes\n"      // key order, unknown tag, boolean
                                         "c: !known 0755\n" // duplicate, key order, octal
    ;

struct Case {
  const char* name;
  std::string text;
  LintOptions options;
  std::string expected;
};

TEST(Lint, ChecksRunInPublishedOrderUnderTheirOptions) {
  LintOptions defaults;
  LintOptions all = with_all_checks();
  LintOptions quiet = all;
  quiet.checks = lint::settings::ValidationSettings::from_texts("off", "off");
  LintOptions severe = all;
  severe.checks = lint::settings::ValidationSettings::from_texts("error", "warning");
  LintOptions yaml11 = all;
  yaml11.yaml12 = false;

  const Case cases[] = {
      {"defaults: no key order, no declared tags", std::string(every_check), defaults,
       "unresolvedAlias E 1, unusedAnchor W 0, flowMap W 0, duplicateKey E 3, "
       "yaml11Boolean W 2, yaml11Octal I 3"},
      {"every check on", std::string(every_check), all,
       "unresolvedAlias E 1, unusedAnchor W 0, flowMap W 0, duplicateKey E 3, "
       "mapKeyOrder W 1, mapKeyOrder W 2, mapKeyOrder W 3, unknownTag W 2, "
       "yaml11Boolean W 2, yaml11Octal I 3"},
      {"flow style and duplicate keys off", std::string(every_check), quiet,
       "unresolvedAlias E 1, unusedAnchor W 0, mapKeyOrder W 1, mapKeyOrder W 2, "
       "mapKeyOrder W 3, unknownTag W 2, yaml11Boolean W 2, yaml11Octal I 3"},
      {"flow style errors, duplicate keys warnings", std::string(every_check), severe,
       "unresolvedAlias E 1, unusedAnchor W 0, flowMap E 0, duplicateKey W 3, "
       "mapKeyOrder W 1, mapKeyOrder W 2, mapKeyOrder W 3, unknownTag W 2, "
       "yaml11Boolean W 2, yaml11Octal I 3"},
      {"YAML 1.1 text", std::string(every_check), yaml11,
       "unresolvedAlias E 1, unusedAnchor W 0, flowMap W 0, duplicateKey E 3, "
       "mapKeyOrder W 1, mapKeyOrder W 2, mapKeyOrder W 3, unknownTag W 2"},
      // Each check covers every document before the next check starts.
      {"check by check over the documents", "--- {a: yes}\n--- {b: 1, b: 2}\n", defaults,
       "flowMap W 0, flowMap W 1, duplicateKey E 1, yaml11Boolean W 0"},
      // A repeated key is reported before what its entry holds, in document order.
      {"duplicates nested in an earlier entry first", "a:\n  x: 1\n  x: 2\na: 3\n", defaults,
       "duplicateKey E 2, duplicateKey E 3"},
      {"nothing to report", "a: 1\nb: [x]\n", quiet, ""},
      {"no documents", "# only a comment\n", all, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.text, c.options), c.expected);
  }
}

TEST(Lint, TextThatFailedToLoadHasNothingToCheck) {
  const auto parsed = document_store::parse_yaml("a: [1\nb: &x *y\n");
  ASSERT_EQ(parsed.diagnostics.size(), 1u);
  EXPECT_TRUE(lint::lint(parsed.documents, with_all_checks()).empty());
}

// Linting into a list keeps what it held and its room: the diagnostics come after, the same
// ones in the same order as a list of their own.
TEST(Lint, LintingIntoAListAppendsAfterWhatItHolds) {
  const auto documents = lint_test::load(every_check);
  const auto alone = lint::lint(documents, with_all_checks());
  ASSERT_FALSE(alone.empty());
  std::vector<lsp_types::Diagnostic> into;
  into.reserve(alone.size() + 8);
  into.push_back(lsp_types::make_diagnostic({}, lsp_types::DiagnosticSeverity::Error, "yamlSyntax",
                                            "held before"));
  const auto* room = into.data();
  lint::lint_into(documents, with_all_checks(), into);
  ASSERT_EQ(into.size(), alone.size() + 1);
  EXPECT_EQ(into.data(), room);
  EXPECT_EQ(into[0].message, "held before");
  for (std::size_t i = 0; i < alone.size(); ++i)
    EXPECT_EQ(into[i + 1], alone[i]) << i;
}

struct MergeCase {
  const char* name;
  std::vector<std::string> settings;
  std::vector<std::string> modeline;
  std::vector<CustomTag> expected;
};

TEST(MergeCustomTags, LaterEntryForTheSameTagReplacesInPlace) {
  const MergeCase cases[] = {
      {"none", {}, {}, {}},
      {"later settings entry wins",
       {"!a scalar", "!a mapping"},
       {},
       {{"!a", CustomTagKind::Mapping}}},
      {"comment replaces the settings entry",
       {"!a scalar", "!a mapping"},
       {"!a"},
       {{"!a", std::nullopt}}},
      {"order of first appearance",
       {"!b", "!a scalar"},
       {"!c", "!b sequence"},
       {{"!b", CustomTagKind::Sequence}, {"!a", CustomTagKind::Scalar}, {"!c", std::nullopt}}},
      // Entries are compared by their parsed tag text, not by the whole entry.
      {"same tag, the kind in other letter case",
       {"!a SCALAR"},
       {"!a sequence"},
       {{"!a", CustomTagKind::Sequence}}},
      {"entries that only look alike stay apart",
       {"!a  scalar"},
       {"!a scalar"},
       {{"!a  scalar", std::nullopt}, {"!a", CustomTagKind::Scalar}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lint::merge_custom_tags(c.settings, c.modeline), c.expected);
  }
}

TEST(MergeCustomTags, CommentDecidesTheKindThatLintChecks) {
  const std::vector<std::string> settings{"!a scalar"};
  LintOptions options;
  options.custom_tags = lint::merge_custom_tags(settings, {});
  EXPECT_EQ(check("x: !a {k: v}\n", options), "flowMap W 0, tagTypeMismatch W 0");
  const std::vector<std::string> modeline{"!a mapping"};
  options.custom_tags = lint::merge_custom_tags(settings, modeline);
  EXPECT_EQ(check("x: !a {k: v}\n", options), "flowMap W 0");
}

} // namespace
