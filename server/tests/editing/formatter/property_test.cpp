// What the formatter promises, checked by independent means (independent_check.hpp: the
// parser's event stream read into a tree of its own and a comment scanner of its own) over every
// valid input of the public YAML test suite and the benchmark inputs: every range of 1 to 4
// lines, once its edit is applied, loads with the same data and comments, or is answered with no
// edit; the whole-text output keeps data, comments and what YAML 1.1 readers see, and ends no
// line in a blank. The checker itself is pinned first, on hand-made candidates it must refuse.
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/range_edit.hpp"
#include "independent_check.hpp"
#include "yaml_test_suite.hpp"

// The benchmarks' input generators (their generated files are not read here).
#define KAVEX_BENCH_INPUTS_DIR ""
#include "../../../../bench/inputs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace editing::formatter {
namespace {

namespace ind = independent;

// ---------------------------------------------------------------------------------------------
// The checker.

struct CheckCase {
  const char* name;
  std::string_view original;
  std::string_view candidate;
  const char* verdict; ///< a part of the refusal; "" when the candidate must pass
};

TEST(IndependentCheck, RefusesWhatChangesDataOrCommentsAndAcceptsStyle) {
  const CheckCase cases[] = {
      // Style alone is no change.
      {"flow to block", "a: {b: 1, c: [x, 'z']}\n", "a:\n  b: 1\n  c:\n    - x\n    - z\n", ""},
      {"quotes dropped where every reader sees a string", "a: \"abc\"\n", "a: abc\n", ""},
      {"null spellings", "a: ~\nb:\n", "a: null\nb: ~\n", ""},
      {"explicit str tag equals quotes", "a: '123'\n", "a: !!str 123\n", ""},
      {"the non-specific tag makes a string", "a: !\nb: ! 12\n", "a: ''\nb: '12'\n", ""},
      {"renamed anchor", "a: &x 1\nb: *x\n", "a: &y 1\nb: *y\n", ""},
      {"block scalar to quoted", "a: |\n  x\n", "a: \"x\\n\"\n", ""},
      {"comment moved", "# c\na: 1\n", "a: 1 # c\n", ""},
      {"trailing blanks of a comment", "a: 1 # c  \n", "a: 1 # c\n", ""},
      // The data.
      {"quoted number becomes an int", "a: \"123\"\n", "a: 123\n", "other data"},
      {"leading zero is an int to the core schema", "a: '007'\n", "a: 007\n", "other data"},
      {"empty string becomes null", "a: ''\n", "a:\n", "other data"},
      {"a value moves under another key", "outer:\n  inner:\n    a: 1\n",
       "outer:\n  inner:\n  a: 1\n", "other data"},
      {"alias retargeted", "a: &x 1\nb: &y 1\nc: *x\n", "a: &x 1\nb: &y 1\nc: *y\n", "other data"},
      {"anchor lost", "a: &x 1\n", "a: 1\n", "other data"},
      {"a document lost", "a\n--- b\n", "a\n", "documents"},
      {"an empty document lost", "a\n---\n---\nb\n", "a\n---\nb\n", "documents"},
      {"an empty document is a null", "---\n---\n", "---\n~\n---\nnull\n", ""},
      {"broken output", "a:\n  - x\n  - y\n", "a:\n  - x\n - y\n", "does not load"},
      // The comments, wherever they stand.
      {"comment after a byte-order mark erased", "\xEF\xBB\xBF# keep me\n", "", "lost"},
      {"comment after a mark dropped", "\xEF\xBB\xBF# keep me\nkey: value\n", "key: value\n",
       "lost"},
      {"block scalar header comment", "a: | # why\n  x\n", "a: |\n  x\n", "lost"},
      {"directive comment", "%YAML 1.2 # v\n---\na\n", "%YAML 1.2\n---\na\n", "lost"},
      {"comment inside a flow collection", "[a, # n\n b]\n", "[a, b]\n", "lost"},
      {"a hash in a value is no comment", "a: 'x #y'\n", "a: 'x #y' #y\n", "gained"},
      {"comment after a multi-line quoted scalar", "a: \"x\n  y\" # c\nb: 'it''s\n  z' # d\n",
       "a: x y\nb: it's z\n", "lost \"# c\" lost \"# d\""},
      {"a hash in a block scalar is no comment", "a: |\n  # x\n", "a: |\n  # x\n# x\n", "gained"},
      // What YAML 1.1 and libyaml-family readers see.
      {"YAML 1.1 boolean", "restart: \"no\"\n", "restart: no\n", "YAML 1.1"},
      {"YAML 1.1 boolean key", "'on': push\n", "on: push\n", "YAML 1.1"},
      {"YAML 1.1 octal", "mode: \"0755\"\n", "mode: 0755\n", "other data"},
      {"YAML 1.1 sexagesimal", "port: \"22:22\"\n", "port: 22:22\n", "YAML 1.1"},
      {"YAML 1.1 timestamp", "t: \"2018-12-28T19:21:20Z\"\n", "t: 2018-12-28T19:21:20Z\n",
       "YAML 1.1"},
      {"YAML 1.1 timestamp with a blank and an offset", "t: '2001-12-14 21:59:43.10 -5'\n",
       "t: 2001-12-14 21:59:43.10 -5\n", "YAML 1.1"},
      {"text after a timestamp is a string again", "t: '2018-12-28T19:21:20Zrest'\n",
       "t: 2018-12-28T19:21:20Zrest\n", ""},
      {"YAML 1.1 float with underscore", "f: '1_000.5'\n", "f: 1_000.5\n", "YAML 1.1"},
      {"leading indicator in flow", "[minio, server, \":9001\"]\n", "[minio, server, :9001]\n",
       "indicator"},
      {"leading indicator in block", "a: '-x'\n", "a: -x\n", "indicator"},
      {"a plain word stays plain", "restart: no\n", "restart: no\n", ""},
  };
  for (const auto& c : cases) {
    const ind::Reading original = ind::read(c.original);
    ASSERT_TRUE(original.ok()) << c.name << ": " << original.error;
    const std::string why = ind::check_candidate(original, nullptr, c.candidate);
    if (std::string_view(c.verdict).empty())
      EXPECT_EQ(why, "") << c.name;
    else
      EXPECT_NE(why.find(c.verdict), std::string::npos)
          << c.name << ": expected a refusal with \"" << c.verdict << "\", got \"" << why << "\"";
  }
}

TEST(IndependentCheck, DuplicateKeysRemovedLastWins) {
  ind::Reading original = ind::read("a: 1 # first\nb: 2\na: 3\n");
  ind::Reading deduped = original;
  ASSERT_TRUE(ind::remove_duplicate_keys(deduped));
  EXPECT_EQ(ind::check_candidate(original, &deduped, "b: 2\na: 3\n"), "");
  EXPECT_NE(ind::check_candidate(original, &deduped, "a: 1\nb: 2\n"), "");
  // The quotes are compared with the reading whose data the candidate holds: the empty folded
  // value of the dropped first entry does not stand against the kept entry's null.
  ind::Reading empty_keys = ind::read(": >\n?");
  ind::Reading kept_last = empty_keys;
  ASSERT_TRUE(ind::remove_duplicate_keys(kept_last));
  EXPECT_EQ(ind::check_candidate(empty_keys, &kept_last, "?\n:\n"), "");
  ind::Reading clean = ind::read("a: 1\nb: 2\n");
  EXPECT_FALSE(ind::remove_duplicate_keys(clean));
  // Keys are told apart by resolved tag too, as the formatter drops them: a null key and the
  // empty string "!" makes are two keys, so only the repeated null goes.
  ind::Reading tagged = ind::read("?\n?\n? !");
  ind::Reading tagged_deduped = tagged;
  ASSERT_TRUE(ind::remove_duplicate_keys(tagged_deduped));
  EXPECT_EQ(ind::check_candidate(tagged, &tagged_deduped, "?\n:\n? !\n:\n"), "");
  EXPECT_NE(ind::check_candidate(tagged, &tagged_deduped, "? !\n:\n"), "");
  // A document where an alias left would refer to a node of a dropped entry keeps all its
  // entries: the alias would refer to another node or none.
  ind::Reading aliased = ind::read("a: &x 1\na: 2\nb: *x\n---\na: 1\na: 2\n");
  ind::Reading aliased_deduped = aliased;
  ASSERT_TRUE(ind::remove_duplicate_keys(aliased_deduped));
  EXPECT_EQ(ind::check_candidate(aliased, &aliased_deduped, "a: &x 1\na: 2\nb: *x\n---\na: 2\n"),
            "");
  EXPECT_NE(ind::check_candidate(aliased, &aliased_deduped, "a: 2\nb: *x\n---\na: 2\n"), "");
  // An alias dropped with the entries does not count.
  ind::Reading gone = ind::read("a: &x 1\nb: *x\na: 2\nb: 3\n");
  ind::Reading gone_deduped = gone;
  ASSERT_TRUE(ind::remove_duplicate_keys(gone_deduped));
  EXPECT_EQ(ind::check_candidate(gone, &gone_deduped, "a: 2\nb: 3\n"), "");
}

TEST(IndependentCheck, LinesEndingInBlankOutsideValuesAndComments) {
  const std::pair<std::string_view, std::vector<std::uint32_t>> cases[] = {
      {"a: \nb: 1\n", {0}},        // an empty value written "key: "
      {"- \n- x\n", {0}},          // an empty item written "- "
      {"a: { \n  b: 1 }\n", {0}},  // a broken flow mapping opened with "{ "
      {"a: |\n  x  \n", {}},       // blanks of a block scalar's value
      {"a: \"x \n  y\"\n", {}},    // inside a quoted scalar
      {"a: 1 # note  \n", {}},     // a comment as written
      {"a: 1\r\nb: 2 \r\n", {1}},  // CR LF line breaks
      {"a: |\n  x\nb: 2 \n", {2}}, // after the block scalar ended
  };
  for (const auto& [text, lines] : cases)
    EXPECT_EQ(ind::lines_ending_in_blank(text), lines) << text;
}

// ---------------------------------------------------------------------------------------------
// The formatter.

/// Failures of one property over many texts, printed at most a few per property so that a
/// broken formatter does not drown the log.
class Findings {
public:
  explicit Findings(std::string property) : property_(std::move(property)) {}
  void add(const std::string& where, std::string_view text, const std::string& why,
           std::string_view answer) {
    if (count_++ < shown())
      ADD_FAILURE() << property_ << ": " << where << ": " << why << "\n--- input\n"
                    << text.substr(0, 600) << "\n--- answer\n"
                    << answer.substr(0, 600);
  }
  ~Findings() {
    if (count_ > 0)
      ADD_FAILURE() << property_ << ": " << count_ << " findings in all (" << shown()
                    << " shown; KAVEX_PROPERTY_SHOWN sets how many)";
  }

private:
  static std::size_t shown() {
    const char* n = std::getenv("KAVEX_PROPERTY_SHOWN");
    return n != nullptr ? std::strtoul(n, nullptr, 10) : 8;
  }
  std::string property_;
  std::size_t count_ = 0;
};

/// Checks the ranges of `text` that start at each of `starts` (0-based lines) and run 1 to 4
/// lines.
void check_ranges(const std::string& name, std::string_view text, const YamlFormatOptions& options,
                  const std::vector<std::uint32_t>& starts, Findings& findings) {
  const ind::Reading original = ind::read(text);
  if (!original.ok())
    return;
  const std::uint32_t lines = ind::line_count(text);
  for (const std::uint32_t first : starts) {
    for (std::uint32_t length = 1; length <= 4 && first + length <= lines; ++length) {
      const std::uint32_t last = first + length - 1;
      const auto edit = format_range(text, options, first, last);
      if (!edit)
        continue;
      const std::string applied =
          ind::replace_lines(text, edit->start_line, edit->end_line, edit->new_text);
      if (auto why = ind::check_candidate(original, nullptr, applied); !why.empty())
        findings.add(name + ", lines " + std::to_string(first + 1) + "-" + std::to_string(last + 1),
                     text, why, applied);
    }
  }
}

/// The whole-text output keeps data, comments and what common readers see, and formats to
/// itself; a text given back unchanged keeps everything.
void check_whole(const std::string& name, std::string_view text, const YamlFormatOptions& options,
                 Findings& findings) {
  const std::string out = format_yaml(text, options);
  if (out == text)
    return;
  const ind::Reading original = ind::read(text);
  if (!original.ok())
    return;
  if (auto why = ind::check_candidate(original, nullptr, out); !why.empty())
    findings.add(name, text, why, out);
  else if (format_yaml(out, options) != out)
    findings.add(name, text, "formatting the output again changes it", out);
}

/// The valid inputs of the suite that load, by case id.
std::vector<std::pair<std::string, std::string>>
suite_inputs(const yaml_parser::testing::YamlTestSuite& suite) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto* c : suite.valid_cases()) {
    if (!yaml_parser::loader::load(c->input))
      continue; // a text the loader refuses is never formatted
    out.emplace_back(c->id, c->input);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> bench_texts(std::size_t bytes) {
  return {{"kubernetes manifests", bench_inputs::kubernetes_manifests(bytes)},
          {"flow document", bench_inputs::flow_document(bytes)},
          {"comment heavy", bench_inputs::comment_heavy(bytes)}};
}

std::vector<YamlFormatOptions> range_option_sets() {
  std::vector<YamlFormatOptions> sets(2);
  sets[1].indent_width = 4;
  sets[1].enforce_block_style = true;
  sets[1].indent_sequences = false;
  return sets;
}

TEST(FormatterProperties, EveryRangeOfTheYamlTestSuite) {
  const auto suite = yaml_parser::testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  const auto inputs = suite_inputs(suite);
  Findings findings("range edit over the YAML test suite");
  const auto sets = range_option_sets();
  for (std::size_t s = 0; s < sets.size(); ++s) {
    for (const auto& [name, text] : inputs) {
      std::vector<std::uint32_t> starts(ind::line_count(text));
      for (std::uint32_t i = 0; i < starts.size(); ++i)
        starts[i] = i;
      check_ranges(name + " (options " + std::to_string(s) + ")", text, sets[s], starts, findings);
    }
  }
}

TEST(FormatterProperties, RangesOfTheBenchmarkInputs) {
  Findings findings("range edit over the benchmark inputs");
  // Every range formats the whole text once: the ranges of an 8 KiB input are sampled, at a
  // fixed stride so that every line kind of the generators' cycles is met.
  constexpr std::uint32_t kStarts = 32;
  for (const auto& [name, text] : bench_texts(8 * 1024)) {
    const std::uint32_t lines = ind::line_count(text);
    const std::uint32_t stride = std::max<std::uint32_t>(1, lines / kStarts) | 1;
    std::vector<std::uint32_t> starts;
    for (std::uint32_t i = 0; i < lines && starts.size() < kStarts; i += stride)
      starts.push_back(i);
    check_ranges(name, text, YamlFormatOptions{}, starts, findings);
  }
}

TEST(FormatterProperties, WholeTextOfTheYamlTestSuiteAndBenchmarkInputs) {
  Findings findings("whole-text output");
  const auto sets = range_option_sets();
  auto inputs = suite_inputs(yaml_parser::testing::YamlTestSuite::read());
  for (auto& input : bench_texts(64 * 1024))
    inputs.push_back(std::move(input));
  for (std::size_t s = 0; s < sets.size(); ++s)
    for (const auto& [name, text] : inputs)
      check_whole(name + " (options " + std::to_string(s) + ")", text, sets[s], findings);
}

TEST(FormatterProperties, BenchmarkOutputEndsNoLineInABlank) {
  Findings findings("line ending in a blank");
  for (const auto& [name, text] : bench_texts(256 * 1024)) {
    const std::string out = format_yaml(text, YamlFormatOptions{});
    for (const auto line : ind::lines_ending_in_blank(out)) {
      const auto starts = ind::line_starts(out);
      findings.add(name + ", output line " + std::to_string(line + 1), text,
                   "ends in a blank outside any value",
                   std::string_view(out).substr(starts[line], starts[line + 1] - starts[line]));
    }
  }
}

} // namespace
} // namespace editing::formatter
