// Editor positions of many diagnostics: 200,000 aliases on one line against the same aliases one
// per line. A position must cost the same wherever it lies on a line, so the two differ by the
// line search only; on a long line a count from the line's start would make this quadratic.
// The non-ASCII variants put one "é" at the start, so the columns come from checkpoints.
#include "yaml_parser/pos.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kAliases = 200000;

struct Layout {
  std::string text;
  std::vector<yaml_parser::Span> spans;
};

// "[*a, *a, ...]" on one line, or "- *a" lines; with `accent` the text starts with "é".
Layout aliases(bool one_line, bool accent) {
  Layout out;
  out.text = accent ? "\xC3\xA9: " : "x: ";
  out.text += one_line ? "[" : "\n";
  out.spans.reserve(kAliases);
  for (int i = 0; i < kAliases; ++i) {
    if (!one_line)
      out.text += "- ";
    const auto start = static_cast<std::uint32_t>(out.text.size());
    out.text += "*a";
    out.spans.push_back({start, start + 2});
    out.text += one_line ? ", " : "\n";
  }
  if (one_line)
    out.text += "]\n";
  return out;
}

void BM_DiagnosticPositions(benchmark::State& state) {
  const bool one_line = state.range(0) == 1;
  const bool accent = state.range(1) == 1;
  const auto unit = state.range(2) == 1 ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                        : yaml_parser::ColumnUnit::ScalarValues;
  const Layout layout = aliases(one_line, accent);
  const yaml_parser::LineIndex index(layout.text, unit);
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const yaml_parser::Span span : layout.spans) {
      const auto start = index.line_character(span.start);
      const auto end = index.line_character(span.end);
      sum += start.second + end.second + start.first;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAliases);
}
BENCHMARK(BM_DiagnosticPositions)
    ->ArgNames({"one_line", "non_ascii", "utf16"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMillisecond);

// The way back, as a client's positions arrive: every alias's start column to its offset.
void BM_PositionOffsets(benchmark::State& state) {
  const bool one_line = state.range(0) == 1;
  const Layout layout = aliases(one_line, state.range(1) == 1);
  const yaml_parser::LineIndex index(layout.text, yaml_parser::ColumnUnit::Utf16CodeUnits);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> positions;
  positions.reserve(layout.spans.size());
  for (const yaml_parser::Span span : layout.spans)
    positions.push_back(index.line_character(span.start));
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const auto& [line, character] : positions)
      sum += index.offset_at(line, character);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAliases);
}
BENCHMARK(BM_PositionOffsets)
    ->ArgNames({"one_line", "non_ascii"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Building the index of a 1 MiB text, as every edit does: all ASCII, and with non-ASCII bytes
// (which adds the checkpoints).
void BM_LineIndexBuild(benchmark::State& state) {
  std::string line =
      state.range(0) == 1 ? "  name: caf\xC3\xA9 service-0042\n" : "  name: service-0042\n";
  std::string text;
  while (text.size() < (1u << 20))
    text += line;
  auto shared = std::make_shared<const std::string>(std::move(text));
  for (auto _ : state) {
    const yaml_parser::LineIndex index(shared);
    benchmark::DoNotOptimize(index.line_count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shared->size()));
}
BENCHMARK(BM_LineIndexBuild)->ArgName("non_ascii")->Arg(0)->Arg(1);

} // namespace
