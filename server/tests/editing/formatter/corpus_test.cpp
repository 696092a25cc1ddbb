// The formatter's guarantees over a corpus: every valid input of the public YAML test suite and
// a generated set mixing flow and block collections, block scalars with empty and
// whitespace-only lines, tags, anchors, comments in every position and all three line breaks.
// Every output must load to the same data, keep every comment and format to itself; and the
// formatter should not have to hold any of these texts back.
#include "corpus_support.hpp"
#include "yaml_test_suite.hpp"

// The benchmarks' input generators; their generated files are read only when the environment
// names their folder (below), so the folder the benchmark build defines is not needed here.
#define KAVEX_BENCH_INPUTS_DIR ""
#include "../../../../bench/inputs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace editing::formatter {
namespace {

namespace fs = std::filesystem;

std::vector<YamlFormatOptions> option_sets() {
  // Set 0 keeps the defaults, and the others combine several changes each so that six runs per
  // text cover them. The index appears in failure labels and dump file names, so a set inserted in
  // the middle renumbers those after it.
  std::vector<YamlFormatOptions> sets(6);
  sets[1].indent_width = 4;
  sets[1].single_quote = true;
  sets[1].bracket_spacing = false;
  sets[2].enforce_block_style = true;
  sets[2].indent_sequences = false;
  sets[3].yaml_version = YamlVersion::V1_1;
  // Narrow enough for the generated flow collections to reach: "[v0, v1, [1, {a: b}]]" is already
  // 21 characters before its key is counted.
  sets[3].print_width = 20;
  sets[3].preserve_quotes = true;
  sets[4].remove_duplicate_keys = true;
  sets[4].indent_width = 3;
  sets[4].line_ending = LineEnding::CrLf;
  sets[5].indent_width = 1;
  sets[5].line_ending = LineEnding::Cr;
  sets[5].insert_final_newline = false;
  return sets;
}

// Collects findings over a whole test, so that one bad text does not hide the later ones; `report`
// turns them into failures at the end.
struct Outcome {
  std::vector<std::string> broken;    ///< guarantee violations (must be none)
  std::vector<std::string> held_back; ///< texts the formatter returned unchanged
};

// Both checks are needed. `check_guarantees` accepts output equal to its input at once, so a
// layout that the formatter rejected would pass there unnoticed; `held_back` renders the layout
// again and names the reason for the rejection.
void run(const std::string& name, const std::string& text, Outcome& outcome) {
  const auto sets = option_sets();
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const std::string label = name + " (options " + std::to_string(i) + ")";
    if (auto why = testing::check_guarantees(text, sets[i]); !why.empty())
      outcome.broken.push_back(label + ": " + why);
    if (auto why = testing::held_back(text, sets[i]); !why.empty()) {
      outcome.held_back.push_back(label + ": " + why);
      // With the variable set, the source text is saved for reproduction. The number is the list's
      // size after the push, so the third entry, found under set 2, becomes "3_o2.yaml". The
      // stream does not create the folder, and binary mode keeps CR LF and lone CR breaks as they
      // are.
      if (const char* dir = std::getenv("KAVEX_FMT_DUMP")) {
        std::ofstream(std::string(dir) + "/" + std::to_string(outcome.held_back.size()) + "_o" +
                          std::to_string(i) + ".yaml",
                      std::ios::binary)
            << text;
      }
    }
  }
}

// Held-back texts fail the test just as broken guarantees do. The printed pair count can exceed
// `files`, since one text can be held back under each of the six option sets.
void report(const Outcome& outcome, std::size_t files) {
  for (const auto& b : outcome.broken)
    ADD_FAILURE() << b;
  for (const auto& h : outcome.held_back)
    ADD_FAILURE() << "held back: " << h;
  std::cout << files << " texts, " << outcome.held_back.size()
            << " (text, options) pairs held back\n";
}

TEST(FormatterCorpus, YamlTestSuiteValidInputs) {
  const auto suite = yaml_parser::testing::YamlTestSuite::read();
  if (!suite.found())
    GTEST_SKIP() << suite.missing_message();
  Outcome outcome;
  std::size_t files = 0;
  for (const auto* c : suite.valid_cases()) {
    if (!yaml_parser::loader::load(c->input))
      continue; // a text the loader rejects comes back unchanged by design
    ++files;
    run(c->id, c->input, outcome);
  }
  report(outcome, files);
}

/// Random documents built from pieces that exercise every layout decision.
std::string generated(std::mt19937& rng) {
  // Pieces are pasted in as raw YAML. Many quoted ones change meaning without their quotes: '- x'
  // would become a sequence, 'x:' a mapping, and 'y' and '1_000' are read differently by YAML 1.1,
  // which option set 3 selects.
  const char* scalars[] = {"plain",
                           "'0x1F'",
                           "\"a: b\"",
                           "'- x'",
                           "',x'",
                           "'x:'",
                           "\"... x\"",
                           "'y'",
                           "'1_000'",
                           "\"tab\\there\"",
                           "\"\x7F\\u0085\\uFEFF\"", // raw DEL: no escape may produce it
                           "!!str 123",
                           "! a",
                           "!!binary aGVsbG8=",
                           "&an value",
                           "'it''s'",
                           "\"\"",
                           "''",
                           "~",
                           "12",
                           "-.Inf",
                           "\"#not\"",
                           "x # trailing",
                           "'a #b'",
                           "\"C:\\\\dir\"",
                           "!custom  tagged",
                           "&e",
                           "!!str"};
  // Content is written as for a parent at column 0, and `value` shifts it to the real depth. Each
  // piece ends with its own line break.
  const char* blocks[] = {
      "|\n  line\n\n  after blank\n", "|+\n  kept\n\n",       ">\n  folded\n  text\n\n  para\n",
      "|2\n   lead space\n  next\n",  "|-\n  stripped\n",     ">-\n  a\n\n\n  b\n",
      "|\n  x\n    \n  y\n",          "|\n\n  after empty\n", "| # header note\n  c\n"};
  const char* comments[] = {"# note", "#tight", "# two words", "#"};
  std::uniform_int_distribution<int> pick(0, 1000);
  std::string out;
  auto scalar = [&] { return std::string(scalars[pick(rng) % std::size(scalars)]); };
  // `value` and these two call each other, so they are declared first and assigned below. `value`
  // captures them by reference and must not run before both are assigned.
  std::function<void(int, int)> block_map;
  std::function<void(int, int)> block_seq;
  auto flow = [&](int depth) {
    std::string f = pick(rng) % 2 ? "[" : "{";
    const bool map = f == "{";
    const int n = pick(rng) % 4;
    for (int i = 0; i < n; ++i) {
      if (i > 0)
        f += ", ";
      if (pick(rng) % 7 == 0)
        f += std::string("# ") + "inside\n  ";
      // The line break belongs to the comment piece: without it the comment would swallow the rest
      // of the collection.
      f += map ? "k" + std::to_string(i) + ": " : "";
      f += depth < 2 && pick(rng) % 4 == 0 ? "[1, {a: b}]" : "v" + std::to_string(i);
    }
    f += map ? "}" : "]";
    return f;
  };
  // Called right after "key:" or "-", so each branch writes its own leading space or line break
  // and ends the line. Kinds 0 to 2 nest only below depth 3; at depth 3 they fall through to a
  // plain scalar, which ends the recursion.
  auto value = [&](int indent, int depth) {
    const int kind = pick(rng) % 10;
    if (depth < 3 && kind < 3) {
      out += pick(rng) % 5 == 0 ? " &n" + std::to_string(depth) : "";
      out += pick(rng) % 6 == 0 ? std::string("  ") + comments[pick(rng) % 4] : "";
      out += "\n";
      if (kind == 0)
        block_seq(indent + 2, depth + 1);
      else
        block_map(indent + 2, depth + 1);
      return;
    }
    if (kind == 3) {
      std::string b = blocks[pick(rng) % std::size(blocks)];
      std::string shifted;
      for (std::size_t i = 0; i < b.size(); ++i) {
        shifted += b[i];
        // Indents each following line but leaves empty lines empty. At indent 2, "|\n  x\n\n  y\n"
        // becomes "|\n    x\n\n    y\n". A line of spaces only is shifted too, and nothing is
        // added after the last break.
        if (b[i] == '\n' && i + 1 < b.size() && b[i + 1] != '\n')
          shifted += std::string(indent, ' ');
      }
      out += " " + shifted;
      return;
    }
    out += " " + (kind == 4 ? flow(depth) : scalar());
    out += pick(rng) % 4 == 0 ? std::string(" ") + comments[pick(rng) % 4] : "";
    out += "\n";
  };
  block_map = [&](int indent, int depth) {
    const int n = 1 + pick(rng) % 4;
    for (int i = 0; i < n; ++i) {
      if (pick(rng) % 5 == 0)
        out += std::string(indent, ' ') + comments[pick(rng) % 4] + "\n";
      if (pick(rng) % 6 == 0)
        out += pick(rng) % 2 ? "\n" : std::string(indent + 1, ' ') + "\n";
      // Numbered keys are unique within a mapping, so only "dup" can repeat; two of them give
      // option set 4 something to remove.
      out +=
          std::string(indent, ' ') + (pick(rng) % 9 == 0 ? "dup" : "k" + std::to_string(i)) + ":";
      value(indent, depth);
    }
    if (pick(rng) % 5 == 0)
      out += std::string(indent, ' ') + "# closing\n";
  };
  block_seq = [&](int indent, int depth) {
    const int n = 1 + pick(rng) % 4;
    for (int i = 0; i < n; ++i) {
      if (pick(rng) % 5 == 0)
        out += std::string(indent, ' ') + comments[pick(rng) % 4] + "\n";
      out += std::string(indent, ' ') + "-";
      value(indent, depth);
    }
  };
  if (pick(rng) % 4 == 0)
    out += "# file header\n\n";
  const int docs = 1 + pick(rng) % 3;
  for (int d = 0; d < docs; ++d) {
    // Later documents need the marker, or their content would run into the previous document; the
    // first gets one about a third of the time.
    if (d > 0 || pick(rng) % 3 == 0)
      out += pick(rng) % 3 == 0 ? "--- # start\n" : "---\n";
    if (pick(rng) % 2)
      block_map(0, 0);
    else
      block_seq(0, 0);
    if (pick(rng) % 4 == 0)
      out += "...\n";
    if (pick(rng) % 4 == 0)
      out += "# between\n";
  }
  // Every third text with CR LF, every fifth with lone CR line breaks.
  const int breaks = pick(rng) % 15;
  // Conversion comes last because the builders above look for '\n' alone. Of the 15 draws, 0, 3,
  // 6, 9 and 12 give CR LF; 0 also divides by 5 but is caught first, so 5 and 10 give lone CR.
  if (breaks % 3 == 0 || breaks % 5 == 0) {
    std::string converted;
    for (char c : out) {
      if (c == '\n')
        converted += breaks % 3 == 0 ? "\r\n" : "\r";
      else
        converted += c;
    }
    out = converted;
  }
  return out;
}

TEST(FormatterCorpus, GeneratedInputs) {
  // The fixed seed makes runs repeatable with one standard library; the distribution's mapping may
  // differ in another. Adding or removing a draw in `generated` changes the texts that follow.
  std::mt19937 rng(20261213);
  Outcome outcome;
  std::size_t files = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string text = generated(rng);
    // Random pieces may combine into invalid YAML. Such texts are skipped and not counted, so the
    // printed total shows how many of the 400 were really exercised.
    if (!yaml_parser::loader::load(text))
      continue;
    ++files;
    // The name carries the whole text, so a failure message is enough to reproduce the case.
    run("generated #" + std::to_string(i) + "\n" + text, text, outcome);
  }
  report(outcome, files);
}

TEST(FormatterCorpus, BenchmarkInputs) {
  Outcome outcome;
  std::size_t files = 0;
  constexpr std::size_t kBytes = 256 * 1024;
  const std::pair<const char*, std::string> inputs[] = {
      {"kubernetes manifests", bench_inputs::kubernetes_manifests(kBytes)},
      {"flow document", bench_inputs::flow_document(kBytes)},
      {"comment heavy", bench_inputs::comment_heavy(kBytes)},
  };
  for (const auto& [name, text] : inputs) {
    ++files;
    run(name, text, outcome);
  }
  // The files generate_inputs.py writes (megabytes each) when KAVEX_BENCH_INPUTS names their
  // folder.
  if (const char* dir = std::getenv("KAVEX_BENCH_INPUTS")) {
    for (const char* name :
         {"kubernetes_manifests.yaml", "flow_document.yaml", "comment_heavy.yaml"}) {
      std::ifstream in(fs::path(dir) / name, std::ios::binary);
      // The extra parentheses keep this from being parsed as a function declaration. A file that
      // cannot be opened yields an empty text and is skipped below.
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      if (text.empty())
        continue;
      ++files;
      run(name, text, outcome);
    }
  }
  report(outcome, files);
}

} // namespace
} // namespace editing::formatter
