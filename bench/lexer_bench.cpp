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
    if (stats.error)
      state.SkipWithError("scan error");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_Lexer<bench_inputs::kubernetes_manifests>)->Arg(4 << 20);
BENCHMARK(BM_Lexer<bench_inputs::flow_document>)->Arg(4 << 20);
BENCHMARK(BM_Lexer<bench_inputs::comment_heavy>)->Arg(4 << 20);

} // namespace

namespace {

// Each top-level block scalar must look ahead only as far as its first non-blank line; a
// look-ahead to the end of the text for each would make this quadratic.
void BM_ManyTopLevelBlockScalars(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    text += "|\n  a\n---\n";
  for (auto _ : state) {
    yaml_parser::Lexer lexer(text);
    std::size_t scalars = 0;
    while (lexer.buf.peek_next()) {
      auto result = lexer.try_consume_literal_block_scalar(SIZE_MAX);
      scalars += std::holds_alternative<yaml_parser::BlockScalarToken>(result);
      lexer.consume_line();
    }
    benchmark::DoNotOptimize(scalars);
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ManyTopLevelBlockScalars)->Arg(5000)->Arg(20000)->Arg(80000)->Complexity();

} // namespace
