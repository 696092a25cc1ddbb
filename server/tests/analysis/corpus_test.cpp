// The validity rules of validity.hpp over real inputs: every valid input of the public YAML test
// suite (skipped when the suite is missing) and the benchmark inputs, in both column units, at
// every line start, every line's middle and end, and one past it.
#include <gtest/gtest.h>

#include <string>

// The generated benchmark inputs; only their in-memory generators are used here.
#define KAVEX_BENCH_INPUTS_DIR ""
#include "../../../bench/inputs.hpp"
#include "annotated.hpp"
#include "validity.hpp"
#include "yaml_test_suite.hpp"

namespace {

std::vector<lsp_types::Position> positions_of(const yaml_parser::LineIndex& index) {
  std::vector<lsp_types::Position> out;
  for (std::uint32_t line = 0; line <= index.line_count(); ++line) {
    const std::uint32_t length =
        line < index.line_count() ? index.line_character(index.line_end(line)).second : 0;
    for (std::uint32_t c : {0u, length / 2, length, length + 1})
      out.push_back({line, c});
  }
  return out;
}

void check_text(const std::string& text, const std::string& name) {
  for (auto unit :
       {yaml_parser::ColumnUnit::ScalarValues, yaml_parser::ColumnUnit::Utf16CodeUnits}) {
    const analysis_testing::Loaded loaded(text, unit);
    const auto& index = *loaded.index;
    EXPECT_EQ(analysis_testing::check_folds(loaded.documents, index), "") << name;
    EXPECT_EQ(analysis_testing::check_selection(loaded.documents, index, positions_of(index)), "")
        << name;
    EXPECT_EQ(analysis_testing::check_tokens(loaded.documents, index), "") << name;
  }
}

TEST(AnalysisCorpus, YamlTestSuiteInputs) {
  const auto suite = yaml_parser::testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  std::size_t files = 0;
  // Every case, the invalid ones too: the answers must keep their rules on any text.
  for (const auto& c : suite.cases()) {
    check_text(c.input, c.id);
    check_text(analysis_testing::crlf(c.input), "CRLF " + c.id);
    ++files;
  }
  EXPECT_GT(files, 100u);
}

} // namespace

namespace {

TEST(AnalysisCorpus, BenchmarkInputs) {
  check_text(bench_inputs::kubernetes_manifests(16 << 10), "manifests");
  check_text(bench_inputs::flow_document(16 << 10), "flow document");
  check_text(bench_inputs::comment_heavy(16 << 10), "comment heavy");
}

} // namespace
