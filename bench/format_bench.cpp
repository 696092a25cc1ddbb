// The YAML formatter on a 1 MiB Kubernetes-style manifest: the whole of `format_yaml`, that is
// loading, layout, printing and the three checks of the result (a second load, the comment
// comparison and a second layout). The comment-heavy input measures comment placement.
#include "editing/formatter/format_yaml.hpp"

#include <benchmark/benchmark.h>

#include "inputs.hpp"

#include <string>

namespace {

void run(benchmark::State& state, const std::string& text) {
  const editing::formatter::YamlFormatOptions options;
  std::size_t out_bytes = 0;
  for (auto _ : state) {
    std::string out = editing::formatter::format_yaml(text, options);
    out_bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  // An output equal to the input would mean the formatter held the text back.
  state.counters["changed"] = static_cast<double>(out_bytes != text.size() ? 1 : 0);
}

void BM_FormatManifest1MiB(benchmark::State& state) {
  static const std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  run(state, text);
}
BENCHMARK(BM_FormatManifest1MiB)->Unit(benchmark::kMillisecond);

void BM_FormatGeneratedManifest1MiB(benchmark::State& state) {
  const std::string& file = bench_inputs::generated_file("kubernetes_manifests.yaml");
  static const std::string text = file.substr(0, file.find("\n---", 1 << 20) + 1);
  if (text.size() < 2) {
    state.SkipWithError("generated input missing");
    return;
  }
  run(state, text);
}
BENCHMARK(BM_FormatGeneratedManifest1MiB)->Unit(benchmark::kMillisecond);

void BM_FormatCommentHeavy1MiB(benchmark::State& state) {
  static const std::string text = bench_inputs::comment_heavy(1 << 20);
  run(state, text);
}
BENCHMARK(BM_FormatCommentHeavy1MiB)->Unit(benchmark::kMillisecond);

void BM_FormatFlowDocument1MiB(benchmark::State& state) {
  static const std::string text = bench_inputs::flow_document(1 << 20);
  run(state, text);
}
BENCHMARK(BM_FormatFlowDocument1MiB)->Unit(benchmark::kMillisecond);

} // namespace
