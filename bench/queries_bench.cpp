// The document outline of a 1 MiB Kubernetes-style manifest (about a thousand documents): the
// query alone over the loaded documents, and with the answer's text the handler writes from it.
// Loading is outside the timing: the server has the documents at hand when the request comes.
#include "analysis/folding/folding.hpp"
#include "analysis/selection/selection.hpp"
#include "analysis/semantic_tokens/semantic_tokens.hpp"
#include "analysis/symbols/symbols.hpp"
#include "lsp/jsonrpc.hpp"
#include "lsp_types/position.hpp"
#include "navigation/references.hpp"
#include "server/analysis_handlers.hpp"
#include "server/navigation_handlers.hpp"
#include "yaml_parser/loader.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "inputs.hpp"
#include "peak_memory.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<yaml_parser::Document>& manifest_documents() {
  static const std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  static const std::vector<yaml_parser::Document> documents = [] {
    auto loaded = yaml_parser::loader::load(text);
    return loaded ? std::move(*loaded) : std::vector<yaml_parser::Document>{};
  }();
  return documents;
}

void BM_DocumentSymbolsManifest1MiB(benchmark::State& state) {
  const auto& documents = manifest_documents();
  std::size_t symbols = 0;
  for (auto _ : state) {
    auto out = analysis::symbols::document_symbols(documents);
    symbols = out.total();
    benchmark::DoNotOptimize(out);
  }
  state.counters["documents"] = static_cast<double>(documents.size());
  state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_DocumentSymbolsManifest1MiB)->Unit(benchmark::kMillisecond);

// The answer as it leaves the server: the outline and the message text written for the client.
void BM_DocumentSymbolsAnswerTextManifest1MiB(benchmark::State& state) {
  const auto& documents = manifest_documents();
  const auto& index = documents.front().line_index();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto symbols = analysis::symbols::document_symbols(documents);
    auto text = lsp::jsonrpc::result_text(lsp::RequestId{std::int64_t{1}},
                                          server::symbols_json_text(symbols, index));
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DocumentSymbolsAnswerTextManifest1MiB)->Unit(benchmark::kMillisecond);

// References of an alias in the last document: the search walks to it through every root.
void BM_FindReferencesLastDocumentManifest1MiB(benchmark::State& state) {
  const auto& documents = manifest_documents();
  const auto& index = documents.back().line_index();
  const auto position = lsp_types::Position{index.line_count() - 2, 0};
  for (auto _ : state) {
    // As the handler answers: the position to its offset, the spans back to ranges.
    auto spans = navigation::references::find_references(
        documents, lsp_types::offset_of(index, position), true);
    std::vector<lsp_types::Range> out;
    out.reserve(spans.size());
    for (const auto span : spans)
      out.push_back(lsp_types::range_of(index, span));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_FindReferencesLastDocumentManifest1MiB)->Unit(benchmark::kMicrosecond);

} // namespace

// The four structural queries as a request pays them on 1 and 10 MiB manifests (the tree loaded
// once, outside the timing): folding and selection as the query functions, the outline and the
// semantic tokens up to the message text that leaves the server. Repeated runs report their
// median and 95th percentile; `*PeakMemory10MiB` reports the peak resident memory of one
// request as a multiple of the memory at rest (the text and its tree).
namespace {

struct Manifest {
  std::shared_ptr<const yaml_parser::LineIndex> index;
  std::vector<yaml_parser::Document> documents;
};

const Manifest& manifest_of(std::size_t mib) {
  static std::map<std::size_t, std::unique_ptr<Manifest>> cache;
  auto& slot = cache[mib];
  if (!slot) {
    slot = std::make_unique<Manifest>();
    slot->index = std::make_shared<const yaml_parser::LineIndex>(
        std::make_shared<const std::string>(bench_inputs::kubernetes_manifests(mib << 20)),
        yaml_parser::ColumnUnit::Utf16CodeUnits);
    if (auto loaded = yaml_parser::Loader{}.load(slot->index))
      slot->documents = std::move(*loaded);
  }
  return *slot;
}

constexpr std::size_t kDefaultCut = 5000; // the server's maxItemsComputed by default

std::size_t folding_answer(const Manifest& m) {
  auto folds = analysis::folding::folding_ranges(m.documents, *m.index);
  return std::min(folds.size(), kDefaultCut);
}

std::size_t selection_answer(const Manifest& m) {
  // A position in every hundredth line: an editor asks for its cursors, a few at a time.
  std::vector<lsp_types::Position> positions;
  for (std::uint32_t line = 0; line < m.index->line_count(); line += 100)
    positions.push_back({line, 4});
  // As the handler answers: each position to its offset, the chain back to editor ranges.
  std::vector<std::vector<lsp_types::Range>> chains;
  for (const auto& position : positions)
    chains.push_back(server::selection_ranges(
        *m.index, position,
        analysis::selection::selection_chain(m.documents, m.index->source(),
                                             lsp_types::offset_of(*m.index, position))));
  return chains.size();
}

std::size_t symbols_answer(const Manifest& m, std::size_t cut) {
  auto outline = analysis::symbols::document_symbols(m.documents, cut);
  auto text = lsp::jsonrpc::result_text(lsp::RequestId{std::int64_t{1}},
                                        server::symbols_json_text(outline, *m.index));
  return text.size();
}

std::size_t tokens_answer(const Manifest& m) {
  auto data = analysis::semantic_tokens::semantic_tokens(m.documents, *m.index);
  auto text = lsp::jsonrpc::result_text(lsp::RequestId{std::int64_t{1}},
                                        server::semantic_tokens_json_text(data));
  return text.size();
}

double p95(const std::vector<double>& runs) {
  std::vector<double> sorted = runs;
  std::sort(sorted.begin(), sorted.end());
  return sorted.empty() ? 0 : sorted[(sorted.size() * 95 + 99) / 100 - 1];
}

template <class Query> void query(benchmark::State& state, Query run) {
  const Manifest& m = manifest_of(static_cast<std::size_t>(state.range(0)));
  if (m.documents.empty())
    return state.SkipWithError("the input did not load");
  std::size_t size = 0;
  for (auto _ : state) {
    size = run(m);
    benchmark::DoNotOptimize(size);
  }
  state.counters["answer"] = static_cast<double>(size);
}

void BM_QueryFolding(benchmark::State& state) { query(state, folding_answer); }
void BM_QuerySelection(benchmark::State& state) { query(state, selection_answer); }
void BM_QuerySymbolsAnswer(benchmark::State& state) {
  query(state, [](const Manifest& m) { return symbols_answer(m, kDefaultCut); });
}
// The whole outline, uncut: the cost per byte of the answer's text.
void BM_QuerySymbolsWholeAnswer(benchmark::State& state) {
  query(state, [](const Manifest& m) { return symbols_answer(m, analysis::symbols::kNoLimit); });
}
void BM_QueryTokensAnswer(benchmark::State& state) { query(state, tokens_answer); }

#define KAVEX_QUERY_BENCH(name)                                                                    \
  BENCHMARK(name)                                                                                  \
      ->Arg(1)                                                                                     \
      ->Arg(10)                                                                                    \
      ->Repetitions(10)                                                                            \
      ->ComputeStatistics("p95", p95)                                                              \
      ->ReportAggregatesOnly(true)                                                                 \
      ->Unit(benchmark::kMillisecond)
KAVEX_QUERY_BENCH(BM_QueryFolding);
KAVEX_QUERY_BENCH(BM_QuerySelection);
KAVEX_QUERY_BENCH(BM_QuerySymbolsAnswer);
KAVEX_QUERY_BENCH(BM_QuerySymbolsWholeAnswer);
KAVEX_QUERY_BENCH(BM_QueryTokensAnswer);

template <class Query> void peak_memory(benchmark::State& state, Query run) {
  const Manifest& m = manifest_of(10);
  if (m.documents.empty())
    return state.SkipWithError("the input did not load");
  bench_support::measure_peak(state, [&] { return run(m); });
}

void BM_FoldingPeakMemory10MiB(benchmark::State& state) { peak_memory(state, folding_answer); }
void BM_SelectionPeakMemory10MiB(benchmark::State& state) { peak_memory(state, selection_answer); }
void BM_SymbolsPeakMemory10MiB(benchmark::State& state) {
  peak_memory(state, [](const Manifest& m) { return symbols_answer(m, kDefaultCut); });
}
void BM_TokensPeakMemory10MiB(benchmark::State& state) { peak_memory(state, tokens_answer); }
BENCHMARK(BM_FoldingPeakMemory10MiB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionPeakMemory10MiB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolsPeakMemory10MiB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokensPeakMemory10MiB)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
