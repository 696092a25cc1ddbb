// The YAML formatter on a 1 MiB Kubernetes-style manifest: the whole of `format_yaml`, that is
// loading, layout, printing and the three checks of the result (a second load, the comment
// comparison and a second layout). The comment-heavy input measures comment placement.
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/range_edit.hpp"
#include "editing/formatter/render.hpp"
#include "editing/formatter/same_data.hpp"
#include "editing/formatter/source_comments.hpp"
#include "yaml_parser/loader.hpp"

#include <benchmark/benchmark.h>

#include "inputs.hpp"
#include "peak_memory.hpp"

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <map>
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
    case 4: // the idempotency check: the output laid out again and compared as it is printed
      benchmark::DoNotOptimize(renders_as(out, again, scan_comments(out, again), options, out));
      break;
    }
  }
}
BENCHMARK(BM_FormatManifestParts)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

namespace {

/// A manifest of `mib` MiB and its loaded tree, built once per size.
struct Loaded {
  std::string text;
  std::vector<yaml_parser::Document> documents;
};
const Loaded& manifest(std::size_t mib) {
  static std::map<std::size_t, Loaded> cache;
  auto it = cache.find(mib);
  if (it == cache.end()) {
    Loaded l;
    l.text = bench_inputs::kubernetes_manifests(mib << 20);
    l.documents = std::move(*yaml_parser::loader::load(l.text));
    it = cache.emplace(mib, std::move(l)).first;
  }
  return it->second;
}

} // namespace

// What the formatting handler does: the stored tree formatted with every guarantee checked, at
// 1 to 50 MiB (the time per MiB should stay flat).
void BM_FormatLoadedManifest(benchmark::State& state) {
  const Loaded& m = manifest(static_cast<std::size_t>(state.range(0)));
  const editing::formatter::YamlFormatOptions options;
  std::size_t out_bytes = 0;
  for (auto _ : state) {
    std::string out = editing::formatter::format_yaml(m.text, m.documents, options);
    out_bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.text.size()));
  state.counters["changed"] = static_cast<double>(out_bytes != m.text.size() ? 1 : 0);
  state.counters["ms_per_MiB"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_FormatLoadedManifest)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

// Range formatting of three lines in the middle of a 1 MiB manifest, from its stored tree.
void BM_FormatRangeOf1MiB(benchmark::State& state) {
  const Loaded& m = manifest(1);
  const editing::formatter::YamlFormatOptions options;
  const std::uint32_t middle = m.documents.front().line_index().line_count() / 2;
  bool answered = false;
  for (auto _ : state) {
    auto edit = editing::formatter::format_range(m.text, m.documents, options, middle, middle + 2);
    answered = edit.has_value();
    benchmark::DoNotOptimize(edit);
  }
  state.counters["answered"] = answered ? 1 : 0;
}
BENCHMARK(BM_FormatRangeOf1MiB)->Unit(benchmark::kMillisecond);

// The peak resident memory of one formatting of a 10 MiB manifest from its stored tree, as a
// multiple of the memory at rest (the text and its tree, as the server holds them).
void BM_FormatPeakMemory10MiB(benchmark::State& state) {
  const Loaded& m = manifest(10);
  const editing::formatter::YamlFormatOptions options;
  bench_support::measure_peak(
      state, [&] { return editing::formatter::format_yaml(m.text, m.documents, options); });
}
BENCHMARK(BM_FormatPeakMemory10MiB)->Iterations(3)->Unit(benchmark::kMillisecond);
