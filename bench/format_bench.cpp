// The YAML formatter on a 1 MiB Kubernetes-style manifest: the whole of `format_yaml`, that is
// loading, layout, printing and the three checks of the result (a second load, the comment
// comparison and a second layout). The comment-heavy input measures comment placement.
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/render.hpp"
#include "editing/formatter/same_data.hpp"
#include "editing/formatter/source_comments.hpp"
#include "yaml_parser/loader.hpp"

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

// The parts of one `format_yaml` call on the manifest, each alone: where the time goes.
void BM_FormatManifestParts(benchmark::State& state) {
  using namespace editing::formatter;
  static const std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  const YamlFormatOptions options;
  auto docs = *yaml_parser::loader::load(text);
  const auto comments = scan_comments(text, docs);
  const std::string out = render_documents(text, docs, comments, options);
  auto again = *yaml_parser::loader::load(out);
  for (auto _ : state) {
    switch (state.range(0)) {
    case 0: // load
      benchmark::DoNotOptimize(yaml_parser::loader::load(text));
      break;
    case 1: // comments and layout
      benchmark::DoNotOptimize(render_documents(text, docs, scan_comments(text, docs), options));
      break;
    case 2: // same data
      benchmark::DoNotOptimize(same_data(docs, again));
      break;
    case 3: // the comment multisets
      benchmark::DoNotOptimize(comment_multiset(text, comments) ==
                               comment_multiset(out, scan_comments(out, again)));
      break;
    }
  }
}
BENCHMARK(BM_FormatManifestParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
