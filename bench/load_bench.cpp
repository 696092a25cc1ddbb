// Throughput of a full `loader::load` (tree, owned values, comments, line index) on the same
// generated inputs as the event-stream benchmark, so its bytes/s read directly against
// `parse_events` and libyaml's bare event loop there.
#include "loader/loader.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

/// The generated input `name`, read once per process; empty when the file is missing.
const std::string& load_input(const std::string& name) {
  static std::map<std::string, std::string> cache;
  auto [it, fresh] = cache.try_emplace(name);
  if (fresh) {
    std::ifstream in(std::string(KAVEX_BENCH_INPUTS_DIR) + "/" + name, std::ios::binary);
    it->second.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return it->second;
}

void BM_Load(benchmark::State& state, const std::string& name) {
  const std::string& text = load_input(name);
  if (text.empty()) return state.SkipWithError("input missing: run bench/generate_inputs.py");
  std::size_t documents = 0;
  for (auto _ : state) {
    auto result = yaml_parser::loader::load(text);
    if (!result) return state.SkipWithError(result.error().display().c_str());
    documents = result->size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["documents"] = static_cast<double>(documents);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(BM_Load, kubernetes_manifests, std::string("kubernetes_manifests.yaml"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, flow_document, std::string("flow_document.yaml"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, comment_heavy, std::string("comment_heavy.yaml"))
    ->Unit(benchmark::kMillisecond);

} // namespace
