// Schema patterns: the cost of one search in each engine, and the limits of the backtracking
// engine on catastrophic patterns. A pattern RE2 refuses (lookaround, backreferences) goes to
// PCRE2, which backtracks; its match, depth and heap limits must stop a runaway search soon,
// whatever the text's length. Goal: every search, catastrophic ones included, ends within a few
// milliseconds at any text length (measured: 1.2 to 2.5 ms at the match limit, loaded machine),
// and counter `undecided` reads 1 on the catastrophic rows (a limit stopped them) and 0 on the
// ordinary ones.
//
// Rows: `BM_Search/<row>/<length>`: <row> indexes kRows, <length> is the text length in bytes.
#include "schema_validation/support/regex.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using schema_validation::support::get_regex;
using schema_validation::support::Regex;
using schema_validation::support::SearchResult;

struct Row {
  const char* name;
  const char* pattern;
  // The text: `fill` repeated to the length, then `tail` (so the search must fail at its end).
  char fill;
  const char* tail;
};

const std::vector<Row> kRows = {
    // Ordinary patterns, the way real schemas write them.
    {"linear: name", "^[a-z0-9]([-a-z0-9]*[a-z0-9])?$", 'a', ""},
    {"backtracking: lookahead", "^(?!(?:meta|local)$).*$", 'a', ""},
    {"backtracking: backreference", "^(\\w)\\w*\\1$", 'a', ""},
    // Catastrophic in a backtracking engine: exponential in the text's length without limits.
    {"linear: nested repeat", "^(a+)+$", 'a', "b"}, // RE2 takes it: linear, decided
    {"backtracking: nested repeat", "^(?!b)(a+)+$", 'a', "b"},
    {"backtracking: alternation", "^(?=a)(a|aa)+$", 'a', "b"},
    {"backtracking: backreference blow-up", "^(a*)*\\1$", 'a', "b"},
    {"backtracking: words", "^(?!z)(\\w+\\s?)+$", 'a', "!"},
    // Linear in the text, but one backtracking point per repetition: the depth limit stops it.
    {"backtracking: long repeated group", "^(?!x)(?:a|b)*$", 'a', ""},
};

std::string text_for(const Row& row, std::size_t length) {
  std::string tail = row.tail;
  std::string text(length > tail.size() ? length - tail.size() : 0, row.fill);
  return text + tail;
}

void BM_Search(benchmark::State& state) {
  const Row& row = kRows.at(static_cast<std::size_t>(state.range(0)));
  const std::string text = text_for(row, static_cast<std::size_t>(state.range(1)));
  const std::optional<Regex> regex = get_regex(row.pattern);
  if (!regex) {
    state.SkipWithError("pattern does not compile");
    return;
  }
  state.SetLabel(row.name);
  SearchResult result = SearchResult::no_match;
  for (auto _ : state) {
    result = regex->search(text);
    benchmark::DoNotOptimize(result);
  }
  state.counters["undecided"] = result == SearchResult::undecided ? 1 : 0;
  state.counters["backtracking"] = regex->engine() == Regex::Engine::backtracking ? 1 : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void rows(benchmark::internal::Benchmark* b) {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    for (const int length : {32, 1024, 65536})
      b->Args({static_cast<std::int64_t>(i), length});
}

BENCHMARK(BM_Search)->Apply(rows)->Unit(benchmark::kMicrosecond);

} // namespace
