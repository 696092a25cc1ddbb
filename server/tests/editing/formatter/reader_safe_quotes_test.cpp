// Quotes the formatter keeps because some reader of the file would otherwise see other data:
// YAML 1.1 readers (booleans, octal and sexagesimal numbers, timestamps) and libyaml-family
// readers (a plain scalar that starts with an indicator), whatever version the file is meant for.
// Lines from real compose files, workflows, manifests and playbooks, then the rule the lint
// makes checkable: formatting a text the lint finds clean of YAML 1.1 warnings keeps it clean.
#include "editing/formatter/format_yaml.hpp"

#include "document_store/parse_yaml.hpp"
#include "lint/lint.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "yaml_test_suite.hpp"

// The benchmarks' input generators (their generated files are not read here).
#define KAVEX_BENCH_INPUTS_DIR ""
#include "../../../../bench/inputs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editing::formatter {
namespace {

YamlFormatOptions with_version(YamlVersion version) {
  YamlFormatOptions options;
  options.yaml_version = version;
  return options;
}

TEST(ReaderSafeQuotes, KeptWhereAReaderWouldSeeOtherData) {
  struct Row {
    const char* input;
    const char* expected;
  };
  const Row rows[] = {
      // YAML 1.1 booleans: a compose restart policy, a workflow's trigger key.
      {"restart: \"no\"\n", "restart: \"no\"\n"},
      {"'on':\n  push: {}\n", "'on':\n  push: {}\n"},
      {"a: 'y'\nb: \"N\"\nc: 'Yes'\nd: 'OFF'\n", "a: 'y'\nb: \"N\"\nc: 'Yes'\nd: 'OFF'\n"},
      // YAML 1.1 numbers: file modes, sexagesimal ports and times, separators, floats.
      {"mode: \"0755\"\n", "mode: \"0755\"\n"},
      {"ports:\n  - \"22:22\"\n", "ports:\n  - \"22:22\"\n"},
      {"a: '1:30'\nb: '1:30.5'\nc: '1_000'\nd: '0b101'\ne: '007'\nf: '.5'\n",
       "a: '1:30'\nb: '1:30.5'\nc: '1_000'\nd: '0b101'\ne: '007'\nf: '.5'\n"},
      // Timestamps and dates.
      {"at: \"2018-12-28T19:21:20Z\"\n", "at: \"2018-12-28T19:21:20Z\"\n"},
      {"on_date: '2018-12-28'\n", "on_date: '2018-12-28'\n"},
      // Merge and value keys.
      {"a: '<<'\nb: \"=\"\n", "a: '<<'\nb: \"=\"\n"},
      // Indicators first: libyaml-family readers refuse ":9001" plain in a flow sequence.
      {"command: [minio, server, \":9001\"]\n", "command: [minio, server, \":9001\"]\n"},
      {"a: ':)'\nb: '-x'\nc: '?q'\n", "a: ':)'\nb: '-x'\nc: '?q'\n"},
      {"- [':)', '-x', '?q']\n", "- [':)', '-x', '?q']\n"},
      // Quotes that no reader needs still go; plain scalars stay as written.
      {"image: \"nginx:1.25\"\nname: 'web'\n", "image: nginx:1.25\nname: web\n"},
      {"a: yes\nb: 0755\nc: 22:22\nd: 2018-12-28\n", "a: yes\nb: 0755\nc: 22:22\nd: 2018-12-28\n"},
  };
  for (const auto& row : rows)
    for (const auto version : {YamlVersion::V1_2, YamlVersion::V1_1})
      EXPECT_EQ(format_yaml(row.input, with_version(version)), row.expected) << row.input;
}

/// The YAML 1.1 warnings the server's lint gives a text (none for a text that does not load).
std::size_t yaml11_warnings(std::string_view text) {
  const auto parsed = document_store::parse_yaml(text);
  std::size_t count = 0;
  for (const auto& d : lint::lint(parsed.documents, lint::LintOptions{}))
    if (d.code_text() == lsp_types::codes::yaml11_boolean ||
        d.code_text() == lsp_types::codes::yaml11_octal)
      ++count;
  return count;
}

std::vector<YamlFormatOptions> option_sets() {
  std::vector<YamlFormatOptions> sets(4);
  sets[1].single_quote = true;
  sets[2].enforce_block_style = true;
  sets[3].yaml_version = YamlVersion::V1_1;
  return sets;
}

/// Fails for every option set under which formatting a text clean of YAML 1.1 warnings gives
/// one that has them.
void expect_stays_clean(const std::string& name, std::string_view text) {
  if (yaml11_warnings(text) != 0)
    return;
  const auto sets = option_sets();
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::string out = format_yaml(text, sets[i]);
    EXPECT_EQ(yaml11_warnings(out), 0u) << name << " (options " << i << ")\n" << out;
  }
}

TEST(ReaderSafeQuotes, LintCleanTextsStayClean) {
  const std::pair<const char*, const char*> fixtures[] = {
      {"compose", "services:\n  minio:\n    image: \"minio/minio\"\n    restart: \"no\"\n"
                  "    command: [minio, server, \"/data\", \"--console-address\", \":9001\"]\n"
                  "    ports: [\"22:22\", '0755']\n"},
      {"workflow", "'on':\n  push:\n    branches: ['main']\njobs:\n  t:\n    if: 'y'\n"
                   "    with: {a: 'off', b: \"Yes\", c: '2018-12-28T19:21:20Z'}\n"},
      {"manifest", "data:\n  mode: '0644'\n  enabled: \"on\"\n  list:\n    - 'N'\n    - \"007\"\n"},
  };
  for (const auto& [name, text] : fixtures)
    expect_stays_clean(name, text);

  constexpr std::size_t kBytes = 64 * 1024;
  expect_stays_clean("kubernetes manifests", bench_inputs::kubernetes_manifests(kBytes));
  expect_stays_clean("flow document", bench_inputs::flow_document(kBytes));
  expect_stays_clean("comment heavy", bench_inputs::comment_heavy(kBytes));

  const auto suite = yaml_parser::testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  for (const auto* c : suite.valid_cases())
    expect_stays_clean(c->id, c->input);
}

} // namespace
} // namespace editing::formatter
