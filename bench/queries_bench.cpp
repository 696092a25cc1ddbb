// The document outline of a 1 MiB Kubernetes-style manifest (about a thousand documents): the
// query alone over the loaded documents, and with the answer's text the handler writes from it.
// Loading is outside the timing: the server has the documents at hand when the request comes.
#include "analysis/symbols/symbols.hpp"
#include "lsp/jsonrpc.hpp"
#include "navigation/references.hpp"
#include "server/navigation_handlers.hpp"
#include "yaml_parser/loader.hpp"

#include <benchmark/benchmark.h>

#include "inputs.hpp"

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
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto symbols = analysis::symbols::document_symbols(documents);
    auto text =
        lsp::jsonrpc::result_text(lsp::RequestId{std::int64_t{1}},
                                  lsp::jsonrpc::written_result(server::symbols_json_text(symbols)));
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
    auto out = navigation::references::find_references(documents, "file:///m.yaml", position, true);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_FindReferencesLastDocumentManifest1MiB)->Unit(benchmark::kMicrosecond);

} // namespace
