// Folding ranges and semantic tokens of 1 MiB texts, the tree loaded once outside the timing:
// what a request pays after the snapshot exists. The manifest holds no comment, so its queries
// skip the event parse for comments; the comment-heavy text pays it in full.
#include "analysis/folding/folding.hpp"
#include "analysis/selection/selection.hpp"
#include "analysis/semantic_tokens/semantic_tokens.hpp"
#include "lsp_types/position.hpp"
#include "server/analysis_handlers.hpp"

#include <benchmark/benchmark.h>

#include "inputs.hpp"
#include "yaml_parser/loader.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LoadedText {
  std::shared_ptr<const yaml_parser::LineIndex> index;
  std::vector<yaml_parser::Document> documents;

  explicit LoadedText(std::string text)
      : index(std::make_shared<const yaml_parser::LineIndex>(
            std::make_shared<const std::string>(std::move(text)),
            yaml_parser::ColumnUnit::Utf16CodeUnits)) {
    if (auto loaded = yaml_parser::Loader{}.load(index))
      documents = std::move(*loaded);
  }
};

const LoadedText& manifest() {
  static const LoadedText loaded(bench_inputs::kubernetes_manifests(1 << 20));
  return loaded;
}

const LoadedText& comment_heavy() {
  static const LoadedText loaded(bench_inputs::comment_heavy(1 << 20));
  return loaded;
}

void folding(benchmark::State& state, const LoadedText& text) {
  if (text.documents.empty())
    return state.SkipWithError("the input did not load");
  std::size_t folds = 0;
  for (auto _ : state) {
    auto out = analysis::folding::folding_ranges(text.documents, *text.index);
    folds = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["folds"] = static_cast<double>(folds);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.index->source().size()));
}

void tokens(benchmark::State& state, const LoadedText& text) {
  if (text.documents.empty())
    return state.SkipWithError("the input did not load");
  std::size_t count = 0;
  for (auto _ : state) {
    auto out = analysis::semantic_tokens::semantic_tokens(text.documents, *text.index);
    count = out.size() / 5;
    benchmark::DoNotOptimize(out);
  }
  state.counters["tokens"] = static_cast<double>(count);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * text.index->source().size()));
}

// A minified document: the whole 1 MiB on one line, where a column counted from the line's
// start for every token would read the line once per token.
const LoadedText& one_line() {
  static const LoadedText loaded([] {
    std::string text = bench_inputs::flow_document(1 << 20);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  }());
  return loaded;
}

void BM_FoldingRangesManifest1MiB(benchmark::State& state) { folding(state, manifest()); }
BENCHMARK(BM_FoldingRangesManifest1MiB)->Unit(benchmark::kMillisecond);

void BM_FoldingRangesCommentHeavy1MiB(benchmark::State& state) { folding(state, comment_heavy()); }
BENCHMARK(BM_FoldingRangesCommentHeavy1MiB)->Unit(benchmark::kMillisecond);

void BM_SemanticTokensManifest1MiB(benchmark::State& state) { tokens(state, manifest()); }
BENCHMARK(BM_SemanticTokensManifest1MiB)->Unit(benchmark::kMillisecond);

void BM_SemanticTokensCommentHeavy1MiB(benchmark::State& state) { tokens(state, comment_heavy()); }
BENCHMARK(BM_SemanticTokensCommentHeavy1MiB)->Unit(benchmark::kMillisecond);

void BM_SemanticTokensOneLine1MiB(benchmark::State& state) { tokens(state, one_line()); }
BENCHMARK(BM_SemanticTokensOneLine1MiB)->Unit(benchmark::kMillisecond);

// The chains of `positions` as the handler answers them: each position to its offset, the chain
// back to editor ranges.
std::vector<std::vector<lsp_types::Range>>
answer_selection(const LoadedText& text, const std::vector<lsp_types::Position>& positions) {
  std::vector<std::vector<lsp_types::Range>> out;
  for (const auto& position : positions)
    out.push_back(server::selection_ranges(
        *text.index, position,
        analysis::selection::selection_chain(text.documents, text.index->source(),
                                             lsp_types::offset_of(*text.index, position))));
  return out;
}

// One request of 100 positions spread over the manifest (the last lines are the deepest walk).
void BM_SelectionRangesManifest1MiB(benchmark::State& state) {
  const LoadedText& text = manifest();
  std::vector<lsp_types::Position> positions;
  const std::uint32_t lines = text.index->line_count();
  for (std::uint32_t i = 0; i < 100; ++i)
    positions.push_back({lines / 100 * i + 17, 12});
  for (auto _ : state)
    benchmark::DoNotOptimize(answer_selection(text, positions));
}
BENCHMARK(BM_SelectionRangesManifest1MiB)->Unit(benchmark::kMillisecond);

const LoadedText& distinct_keys() {
  static const LoadedText loaded(bench_inputs::distinct_keys(200000));
  return loaded;
}

// 1,000 positions on consecutive lines of the 8 MB text of 200,000 keys, from its first line
// (range(0) = 0) or ending on its last (range(0) = 1), answered as the handler writes them: a
// position should cost the depth of its node, wherever it lies.
void BM_SelectionRangesDistinctKeys8MB(benchmark::State& state) {
  const LoadedText& text = distinct_keys();
  if (text.documents.empty())
    return state.SkipWithError("the input did not load");
  const std::uint32_t lines = text.index->line_count() - 1; // the last is empty
  const std::uint32_t first = state.range(0) == 0 ? 0 : lines - 1000;
  std::vector<lsp_types::Position> positions;
  for (std::uint32_t i = 0; i < 1000; ++i)
    positions.push_back({first + i, 4});
  for (auto _ : state)
    benchmark::DoNotOptimize(answer_selection(text, positions));
}
BENCHMARK(BM_SelectionRangesDistinctKeys8MB)
    ->ArgName("at_end")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
