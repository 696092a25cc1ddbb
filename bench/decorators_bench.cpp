// Colors and links of a 1 MiB Kubernetes-style manifest (few of either: the cost of looking),
// and of a 1 MiB list dense with colors and URLs in every scalar style (the cost of placing
// them). The snapshot is built once; each iteration is one request's walk over its documents.
#include "decorators/color.hpp"
#include "decorators/document_links.hpp"
#include "document_store/snapshot.hpp"

#include <benchmark/benchmark.h>

#include "inputs.hpp"

#include <string>
#include <vector>

namespace {

// Appends whole entries until the text reaches `bytes`, so the last one is never cut and the
// result runs over by less than one entry. An entry takes under 200 bytes at this size, which the
// 256 spare bytes of the reserve cover without a reallocation.
std::string dense(std::size_t bytes) {
  std::string out;
  out.reserve(bytes + 256);
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    // The red channel wraps to stay within 0 to 255: entry 300 writes 44. The counter `n` makes
    // two of the three URLs differ from entry to entry. The doubled backslash puts a two-character
    // YAML escape into the quoted text, so there the decoded value is shorter than its source and
    // offsets in the two differ.
    out += "- fg: '#ff0000' # note\n"
           "  bg: rgba(" +
           std::to_string(i % 256) +
           ", 0, 0, 50%) and darkred\n"
           "  home: \"see https://example.com/" +
           n +
           "/docs, then\\thttp://x.io/\"\n"
           "  text: |\n"
           "    hsl(120, 100%, 50%) https://a.io/" +
           n + "\n";
  }
  return out;
}

void colors(benchmark::State& state, const std::string& text) {
  const auto snapshot = document_store::Snapshot::build("file:///b.yaml", 1, text,
                                                        yaml_parser::ColumnUnit::Utf16CodeUnits);
  std::size_t found = 0;
  for (auto _ : state) {
    // A fresh vector for each iteration, so its growth is part of the measured cost; the walks of
    // all documents append to it.
    std::vector<decorators::color::ColorMatch> matches;
    for (const auto& document : snapshot->documents())
      decorators::color::walk_node_value(document.root, matches, snapshot->line_index());
    found = matches.size();
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["colors"] = static_cast<double>(found);
}

void links(benchmark::State& state, const std::string& text) {
  const auto snapshot = document_store::Snapshot::build("file:///b.yaml", 1, text,
                                                        yaml_parser::ColumnUnit::Utf16CodeUnits);
  // Parsed once outside the timing; the walk gets a raw pointer to it, so it has to outlive the
  // loop.
  const auto base = url::parse(snapshot->uri());
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<decorators::document_links::DocumentLink> out;
    for (const auto& document : snapshot->documents())
      decorators::document_links::collect_node_links(document.root, &*base, out,
                                                     snapshot->line_index());
    found = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["links"] = static_cast<double>(found);
}

void BM_ColorsManifest1MiB(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the text is generated only on the first call.
  static const std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  colors(state, text);
}
BENCHMARK(BM_ColorsManifest1MiB)->Unit(benchmark::kMillisecond);

void BM_LinksManifest1MiB(benchmark::State& state) {
  static const std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  links(state, text);
}
BENCHMARK(BM_LinksManifest1MiB)->Unit(benchmark::kMillisecond);

void BM_ColorsDense1MiB(benchmark::State& state) {
  static const std::string text = dense(1 << 20);
  colors(state, text);
}
BENCHMARK(BM_ColorsDense1MiB)->Unit(benchmark::kMillisecond);

void BM_LinksDense1MiB(benchmark::State& state) {
  static const std::string text = dense(1 << 20);
  links(state, text);
}
BENCHMARK(BM_LinksDense1MiB)->Unit(benchmark::kMillisecond);

} // namespace
