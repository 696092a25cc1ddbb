// The depth rule shared by every check: nodes up to 100 levels below a document root are
// examined, deeper ones are skipped silently; a tree too deep for the server's loader never
// reaches a check at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_store/parse_yaml.hpp"
#include "lint/anchors.hpp"
#include "lint/custom_tag.hpp"
#include "lint/custom_tags_validation.hpp"
#include "lint/duplicate_keys.hpp"
#include "lint/flow_style.hpp"
#include "lint/key_ordering.hpp"
#include "lint/lint_support.hpp"
#include "lint/yaml11_compat.hpp"
#include "lint_check.hpp"

namespace {

namespace v = lint;

// `inner` placed `depth` levels below the root, inside flow sequences.
std::string nest(std::size_t depth, std::string_view inner) {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// The same with block mappings: each level one key "k" indented two more spaces.
std::string nest_block(std::size_t depth, std::string_view inner_lines) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i)
    text += std::string(2 * i, ' ') + "k:\n";
  std::string_view rest = inner_lines;
  while (!rest.empty()) {
    const auto newline = rest.find('\n');
    text += std::string(2 * depth, ' ');
    text += rest.substr(0, newline);
    text += '\n';
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
  }
  return text;
}

std::size_t run_all_per_document_checks_on(const std::vector<yaml_parser::Document>& documents) {
  const std::vector<v::custom_tag::CustomTag> tags{{"!declared", std::nullopt}};
  std::vector<lsp_types::Diagnostic> out;
  for (const auto& d : documents) {
    v::flow_style::collect_flow_style_diagnostics(d.root, out, 2, 0, d.line_index());
    v::duplicate_keys::check_node_for_duplicate_keys(d.root, out, 1, 0, d.line_index());
    v::key_ordering::check_yaml_ordering(d.root, out, 0, d.line_index());
    v::yaml11_compat::collect_yaml11_diagnostics(d.root, out, 0, d.line_index());
  }
  auto more = v::custom_tags_validation::validate_custom_tags(documents, tags);
  out.insert(out.end(), more.begin(), more.end());
  more = v::anchors::validate_unused_anchors(documents);
  out.insert(out.end(), more.begin(), more.end());
  return out.size();
}

std::size_t run_all_per_document_checks(const std::string& text) {
  return run_all_per_document_checks_on(lint_test::load(text));
}

TEST(LintDepth, LimitIsOneHundred) { EXPECT_EQ(v::kMaxLintDepth, 100u); }

// A mapping exactly 100 levels below the root is checked; one at 101 is not. The same holds
// for every check, for the node a check looks at.
TEST(LintDepth, HundredIsExaminedHundredAndOneIsNot) {
  struct Row {
    const char* check;
    std::string inner; // placed at the depth under test
    std::string block_inner;
  };
  const Row rows[] = {
      {"duplicate keys", "{a: 1, a: 2}", "a: 1\na: 2"},
      {"key order", "{b: 1, a: 2}", "b: 1\na: 2"},
      {"custom tag", "!undeclared x", "!undeclared x"},
      {"yaml 1.1", "yes", "yes"},
  };
  const std::vector<v::custom_tag::CustomTag> tags{{"!declared", std::nullopt}};
  for (const auto& row : rows) {
    for (const bool block : {false, true}) {
      SCOPED_TRACE(std::string(row.check) + (block ? " (block)" : " (flow)"));
      // A flow inner node sits inside the flow sequences; the block text puts it under keys.
      auto text_at = [&](std::size_t depth) {
        return block ? nest_block(depth, row.block_inner) : nest(depth, row.inner);
      };
      auto diagnostics_at = [&](std::size_t depth) {
        const auto documents = lint_test::load(text_at(depth));
        std::vector<lsp_types::Diagnostic> out;
        for (const auto& d : documents) {
          v::duplicate_keys::check_node_for_duplicate_keys(d.root, out, 1, 0, d.line_index());
          v::key_ordering::check_yaml_ordering(d.root, out, 0, d.line_index());
          v::yaml11_compat::collect_yaml11_diagnostics(d.root, out, 0, d.line_index());
        }
        auto tagged = v::custom_tags_validation::validate_custom_tags(documents, tags);
        out.insert(out.end(), tagged.begin(), tagged.end());
        return out.size();
      };
      EXPECT_EQ(diagnostics_at(100), 1u);
      EXPECT_EQ(diagnostics_at(101), 0u);
    }
  }
}

TEST(LintDepth, FlowCollectionsCountedToDepthHundred) {
  const auto documents = lint_test::load(nest(150, "{a: 1}"));
  std::vector<lsp_types::Diagnostic> out;
  v::flow_style::collect_flow_style_diagnostics(documents[0].root, out, 2, 0,
                                                documents[0].line_index());
  EXPECT_EQ(out.size(), 101u); // levels 0 to 100
  EXPECT_EQ(out.back().range.start.character, 100u);
}

TEST(LintDepth, AnchorsAndAliasesPastTheLimitAreNotCollected) {
  // The anchor at level 101 is not seen, so the alias (level 1) is unresolved.
  EXPECT_EQ(lint_test::render(v::anchors::validate_unused_anchors(
                lint_test::load("[*a, " + nest(100, "&a x") + "]"))),
            "unresolvedAlias E 0:1-0:3 Alias 'a' has no matching anchor\n");
  EXPECT_EQ(
      v::anchors::validate_unused_anchors(lint_test::load("[*a, " + nest(99, "&a x") + "]")).size(),
      0u);
  // The alias at level 101 is not seen: never reported, and its anchor counts as unused.
  EXPECT_EQ(lint_test::render(v::anchors::validate_unused_anchors(
                lint_test::load("[&a x, " + nest(100, "*b") + "]"))),
            "unusedAnchor W 0:1-0:3 unnecessary Anchor 'a' is never used\n");
  EXPECT_EQ(lint_test::render(v::anchors::validate_unused_anchors(
                lint_test::load("[&a x, " + nest(99, "*b") + "]"))),
            "unresolvedAlias E 0:106-0:108 Alias 'b' has no matching anchor\n"
            "unusedAnchor W 0:1-0:3 unnecessary Anchor 'a' is never used\n");
}

// A 100,000-deep tree never reaches a check: the server's loader refuses it with its nesting
// limit of 256 (block sequences "- - - ..."), or the event stream with its own limit of 512
// (flow brackets on one line, whose error comes before the queued events), leaving no documents.
TEST(LintDepth, TooDeepForTheLoaderNeverReachesAChecker) {
  std::string block_deep;
  for (int i = 0; i < 100000; ++i)
    block_deep += "- ";
  block_deep += "x";
  const auto block_result = document_store::parse_yaml(block_deep);
  EXPECT_TRUE(block_result.documents.empty());
  ASSERT_EQ(block_result.diagnostics.size(), 1u);
  EXPECT_NE(block_result.diagnostics[0].message.find("(max: 256)"), std::string::npos)
      << block_result.diagnostics[0].message;
  EXPECT_EQ(block_result.diagnostics[0].range.start, (lsp_types::Position{0, 512}));

  const auto flow_result = document_store::parse_yaml(nest(100000, "x"));
  EXPECT_TRUE(flow_result.documents.empty());
  EXPECT_EQ(flow_result.diagnostics.size(), 1u);
  EXPECT_EQ(run_all_per_document_checks_on(flow_result.documents), 0u);
}

TEST(LintDepth, HundredFiftyLevelsAreCheckedOnlyToHundred) {
  // Every level repeats its key, orders keys badly, and holds a YAML 1.1 boolean and an
  // undeclared tag: only levels 0 to 100 report.
  std::string text;
  for (std::size_t i = 0; i < 150; ++i)
    text += "{b: !t yes, b: ";
  text += "x";
  text += std::string(150, '}');
  const auto documents = document_store::parse_yaml(text);
  ASSERT_EQ(documents.documents.size(), 1u);
  // Levels 0 to 100 give one flowMap and one duplicateKey each (equal keys are in order).
  // The values "!t yes" sit one level below their mapping, so levels 1 to 100 hold the 100
  // that are examined, each with one unknownTag and one yaml11Boolean.
  EXPECT_EQ(run_all_per_document_checks(text), 101u + 101u + 100u + 100u);
}

} // namespace
