// All checks in one call: which run under which options, the order of their diagnostics (check by
// check, each over every document), and the merge of the declared custom tags.
#include "lint/lint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "document_store/parse_yaml.hpp"
#include "lint/anchors.hpp"
#include "lint/custom_tags_validation.hpp"
#include "lint/duplicate_keys.hpp"
#include "lint/flow_style.hpp"
#include "lint/key_ordering.hpp"
#include "lint/yaml11_compat.hpp"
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

// What `lint` must answer: each check walking every document by itself, check after check.
std::vector<lsp_types::Diagnostic> check_by_check(const std::vector<yaml_parser::Document>& docs,
                                                  const LintOptions& options) {
  std::vector<lsp_types::Diagnostic> out = lint::anchors::validate_unused_anchors(docs);
  for (const auto& d : docs)
    lint::flow_style::collect_flow_style_diagnostics(d.root, out, 2, 0, d.line_index());
  for (const auto& d : docs)
    lint::duplicate_keys::check_node_for_duplicate_keys(d.root, out, 1, 0, d.line_index());
  if (options.key_ordering)
    for (const auto& d : docs)
      lint::key_ordering::check_yaml_ordering(d.root, out, 0, d.line_index());
  for (auto& d : lint::custom_tags_validation::validate_custom_tags(docs, options.custom_tags))
    out.push_back(std::move(d));
  for (const auto& d : docs)
    lint::yaml11_compat::collect_yaml11_diagnostics(d.root, out, 0, d.line_index());
  return out;
}

// A text nested `levels` deep in block mappings, each level's keys out of order and repeated
// and its value a plain "yes", so every check has findings at every level up to and past the
// depth limit.
std::string nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) {
    const std::string indent(static_cast<std::size_t>(i), ' ');
    text += indent + "z: yes\n" + indent + "z: [1]\n" + indent + "a:\n";
  }
  text += std::string(static_cast<std::size_t>(levels), ' ') + "end: 1\n";
  return text;
}

// A mapping of 20 entries (past the size where repeated keys are kept in a set), two repeated.
std::string wide_mapping() {
  std::string text;
  for (int i = 0; i < 20; ++i)
    text += "k" + std::to_string(19 - i % 18) + ": " + std::to_string(i) + "\n";
  return text;
}

// The checks share one walk of the tree; each check's diagnostics must still be exactly those it
// finds by itself, in the order it finds them, and the checks must follow each other in the
// published order. The texts put findings where one check's walk differs from another's: inside
// complex keys (not searched for key order), under aliases, past the depth limit, across
// documents with anchors of the same name.
TEST(Lint, OneWalkFindsWhatEachCheckFindsByItself) {
  const std::pair<const char*, std::string> texts[] = {
      {"every check", std::string(every_check)},
      {"complex keys hold mappings out of order",
       "? {z: 1, a: 2, a: 3}\n: {y: no, b: [c]}\n? [b, a]\n: x\nb: 1\na: 2\n"},
      {"tags on keys, values and collections",
       "!known k: !t {b: !known 1, a: !!str 2}\n!u [x]: !known [yes]\n"},
      {"anchors and aliases across documents",
       "--- {a: &x 1, b: *x, c: *y, d: &y 2}\n--- {e: *x, f: &x [1], g: &z 3}\n--- *z\n"},
      {"alias keys repeat scalar keys", "*a : 1\n\"*a\": 2\nq: &a 3\n"},
      {"past the depth limit", nested(104)},
      {"a wide mapping", wide_mapping()},
      {"yes and octals in sequences", "- [yes, 0755, 'no']\n- - NO\n  - 012\n"},
  };
  LintOptions all = with_all_checks();
  LintOptions defaults;
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name);
    const auto documents = lint_test::load(text);
    for (const auto* options : {&all, &defaults}) {
      const auto expected = check_by_check(documents, *options);
      EXPECT_EQ(lint_test::render(lint::lint(documents, *options)), lint_test::render(expected));
      EXPECT_EQ(lint::lint(documents, *options), expected);
    }
  }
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
