// Flow mappings and sequences: reported when non-empty, parent before child, end character + 1.
#include "lint/flow_style.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "lint_check.hpp"

namespace {

// Severity is passed as the numeric level: 2 prints as W and 1 as E. The default of 2 is what the
// W in the table rows relies on.
std::string check(std::string_view text, std::uint32_t severity = 2) {
  return lint_test::run_per_document(text, [&](const auto& root, auto& out, const auto& index) {
    lint::flow_style::collect_flow_style_diagnostics(root, out, severity, 0, index);
  });
}

// String literals live as long as the program, so a diagnostic can refer to these texts without
// owning a copy.
constexpr const char* kMap = "Flow mapping style: use block style instead";
constexpr const char* kSeq = "Flow sequence style: use block style instead";

// The expected text is the whole rendered output, so an empty string means no diagnostic at all
// and an extra one fails the row.
struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(FlowStyle, Table) {
  // In the first row the braces stand at columns 3 and 13 and the brackets at 7 and 12, so the
  // exclusive ends are 14 and 13. In the non-ASCII row the bracket opens at character 4, although
  // it is byte 6 of the line.
  const Case cases[] = {
      {"nested: parent first", "a: {b: [1, 2]}",
       std::string("flowMap W 0:3-0:14 ") + kMap + "\nflowSeq W 0:7-0:13 " + kSeq + "\n"},
      {"empty flow collections", "a: {}\nb: []", ""},
      {"span ends at column 9, range at 10", "a: {b: 12}",
       std::string("flowMap W 0:3-0:10 ") + kMap + "\n"},
      {"block collections", "a:\n  - 1\n  - b: c", ""},
      {"root flow sequence with a nested mapping", "[a, {b: c}, []]",
       std::string("flowSeq W 0:0-0:15 ") + kSeq + "\nflowMap W 0:4-0:10 " + kMap + "\n"},
      {"over several lines", "a: [1,\n  2]", std::string("flowSeq W 0:3-1:4 ") + kSeq + "\n"},
      {"a flow key is examined before its value", "? [k]\n: {v: 1}",
       std::string("flowSeq W 0:2-0:5 ") + kSeq + "\nflowMap W 1:2-1:8 " + kMap + "\n"},
      {"characters, not bytes", "\xC3\xA9\xC3\xA9: [\xE2\x82\xAC]",
       std::string("flowSeq W 0:4-0:7 ") + kSeq + "\n"},
      {"every document", "[1]\n---\n{a: 1}",
       std::string("flowSeq W 0:0-0:3 ") + kSeq + "\nflowMap W 2:0-2:6 " + kMap + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.text), c.expected);
  }
}

TEST(FlowStyle, SeverityComesFromTheCaller) {
  EXPECT_EQ(check("a: [1]", 1), std::string("flowSeq E 0:3-0:6 ") + kSeq + "\n");
}

TEST(FlowStyle, FlowDiagnosticAddsOneToTheEndCharacter) {
  const yaml_parser::LineIndex index("ab\ncdef");
  const auto d = lint::flow_style::flow_diagnostic("flowMap", kMap, 2, 1, 6, index);
  EXPECT_EQ(lint_test::render({d}), std::string("flowMap W 0:1-1:4 ") + kMap + "\n");
  // A text with thousands of flow collections makes as many diagnostics: the fixed message is
  // referred to, never copied.
  EXPECT_TRUE(d.message.is_fixed());
}

} // namespace
