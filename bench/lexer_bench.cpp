// Throughput of the lexer's scanners over whole files (no event stream).
#include "inputs.hpp"
#include "lexer_drive.hpp"

#include <benchmark/benchmark.h>

namespace {

template <std::string (*Make)(std::size_t)> void BM_Lexer(benchmark::State& state) {
  const std::string text = Make(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto stats = yaml_parser::testing::drive_lexer(text);
    benchmark::DoNotOptimize(stats);
    if (stats.error) state.SkipWithError("scan error");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Lexer<bench_inputs::kubernetes_manifests>)->Arg(4 << 20);
BENCHMARK(BM_Lexer<bench_inputs::flow_document>)->Arg(4 << 20);
BENCHMARK(BM_Lexer<bench_inputs::comment_heavy>)->Arg(4 << 20);

} // namespace
