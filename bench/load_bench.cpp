// Throughput of a full `loader::load` (tree, owned values, comments, line index) on the same
// generated inputs as the event-stream benchmark, so its bytes/s read directly against
// `parse_events` and libyaml's bare event loop there; and the peak heap memory of one load of a
// 10 MiB Kubernetes-style manifest and of a 10 MiB JSON-like flow document, as a multiple of the
// text size (counter `peak_per_text_byte`).
#include "yaml_parser/loader.hpp"

#include <benchmark/benchmark.h>

#include "inputs.hpp"
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>

namespace {

// Heap accounting for the memory benchmark: off except while one load is measured, so the other
// benchmarks of this binary pay a single untaken branch per allocation. Counts usable block
// sizes, which is what the allocator really hands out (and works for unsized deletes too).
bool g_counting = false;
std::int64_t g_live_bytes = 0;
std::int64_t g_peak_bytes = 0;

void* counted_alloc(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr)
    throw std::bad_alloc();
  if (g_counting) {
    g_live_bytes += static_cast<std::int64_t>(malloc_usable_size(p));
    if (g_live_bytes > g_peak_bytes)
      g_peak_bytes = g_live_bytes;
  }
  return p;
}

void counted_free(void* p) {
  if (p == nullptr)
    return;
  if (g_counting)
    g_live_bytes -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_alloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_alloc(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

namespace {

void BM_Load(benchmark::State& state, const std::string& name) {
  const std::string& text = bench_inputs::generated_file(name);
  if (text.empty())
    return state.SkipWithError("input missing: run bench/generate_inputs.py");
  std::size_t documents = 0;
  for (auto _ : state) {
    auto result = yaml_parser::loader::load(text);
    if (!result)
      return state.SkipWithError(result.error().display().c_str());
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

/// Peak heap bytes held during one load of `text` (the returned documents included) per byte of
/// text, the largest over the iterations (the first load of a thread allocates what later loads
/// reuse), and the bytes still held by the result. The text itself is the caller's and not
/// counted.
void measure_load_memory(benchmark::State& state, const std::string& text) {
  double ratio = 0;
  double kept = 0;
  for (auto _ : state) {
    g_live_bytes = 0;
    g_peak_bytes = 0;
    g_counting = true;
    {
      auto result = yaml_parser::loader::load(text);
      if (!result) {
        g_counting = false;
        return state.SkipWithError(result.error().display().c_str());
      }
      benchmark::DoNotOptimize(result);
      kept = static_cast<double>(g_live_bytes) / static_cast<double>(text.size());
    }
    g_counting = false;
    ratio = std::max(ratio, static_cast<double>(g_peak_bytes) / static_cast<double>(text.size()));
  }
  state.counters["peak_per_text_byte"] = ratio;
  // What the returned documents keep (the tree, the line index with its copy of the text).
  state.counters["kept_per_text_byte"] = kept;
  state.counters["text_MiB"] = static_cast<double>(text.size()) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

/// The Kubernetes input repeated to 10 MiB.
void BM_LoadPeakMemory(benchmark::State& state) {
  const std::string& chunk = bench_inputs::generated_file("kubernetes_manifests.yaml");
  if (chunk.empty())
    return state.SkipWithError("input missing: run bench/generate_inputs.py");
  constexpr std::size_t kTextBytes = std::size_t{10} << 20;
  std::string text;
  text.reserve(kTextBytes + chunk.size());
  while (text.size() < kTextBytes)
    text += chunk;
  text.resize(kTextBytes);
  // Cut at the last document marker so that the text ends on a whole document.
  text.resize(text.rfind("\n---\n") + 1);
  measure_load_memory(state, text);
}

/// A 10 MiB JSON-like document: one flow collection, whose events all wait in the queue at once.
void BM_LoadPeakMemoryFlow(benchmark::State& state) {
  measure_load_memory(state, bench_inputs::flow_document(std::size_t{10} << 20));
}

BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadPeakMemoryFlow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
