// Throughput of a full `loader::load` (tree, owned values, comments, line index) on the same
// generated inputs as the event-stream benchmark, so its bytes/s read directly against
// `parse_events` and libyaml's bare event loop there; the peak heap memory of one load of a
// 10 MiB Kubernetes-style manifest and of a 10 MiB JSON-like flow document, as a multiple of the
// text size (counter `peak_per_text_byte`); and one load in a fresh process at 1, 10 and 50 MiB,
// as the server's first load of a large file meets it (the documents share the text, as the
// document store's do): its time against libyaml's bare event parse of the same text (counter
// `x_libyaml`, above 1 when the load is faster) and its peak resident memory (VmHWM).
#include "yaml_parser/loader.hpp"

#include <benchmark/benchmark.h>

#include "inputs.hpp"
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <yaml.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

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
/// counted. Only `operator new` is counted: the tree arena's mapped blocks are not, so the
/// resident peak of `BM_LoadFresh` is the measure of a whole load's memory.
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

/// The generated input `name` ("kubernetes_manifests", "flow_document", "comment_heavy") cut or
/// repeated to about `bytes`, always ending on a whole document, section or flow item. Built once
/// per process and held once, as a document store holds a text; empty when the generated file
/// is missing.
const std::shared_ptr<const std::string>& sized_input(const std::string& name, std::size_t bytes) {
  static std::map<std::pair<std::string, std::size_t>, std::shared_ptr<const std::string>> cache;
  auto [it, fresh] = cache.try_emplace({name, bytes}, std::make_shared<const std::string>());
  if (!fresh)
    return it->second;
  std::string body = bench_inputs::generated_file(name + ".yaml");
  // The pieces the text repeats, and what each cut keeps of its separator.
  std::string head, tail, cut_at = "\n---\n";
  std::size_t keep = 1;
  if (name == "flow_document") {
    head = "{\"items\": [\n";
    tail = "\n]}\n";
    if (body.size() < head.size() + tail.size())
      return it->second;
    body = body.substr(head.size(), body.size() - head.size() - tail.size()) + ",\n";
    cut_at = ",\n";
    keep = 0;
  } else if (name == "comment_heavy") {
    cut_at = "\n\n";
    keep = 2;
  }
  if (body.empty())
    return it->second;
  std::string text = head;
  while (text.size() < bytes)
    text += body;
  const std::size_t cut = text.rfind(cut_at, bytes);
  text.resize(cut == std::string::npos ? text.size() : cut + keep);
  text += tail;
  return it->second = std::make_shared<const std::string>(std::move(text));
}

/// Seconds of libyaml's bare event loop over `text`, the best of three runs (it allocates little,
/// so a warm process and a fresh one run it alike); 0 when libyaml rejects the text.
double libyaml_seconds(const std::string& text) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser))
      return 0;
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    bool ok = true;
    for (bool done = false; !done;) {
      yaml_event_t event;
      if (!yaml_parser_parse(&parser, &event)) {
        ok = false;
        break;
      }
      done = event.type == YAML_STREAM_END_EVENT;
      benchmark::DoNotOptimize(event);
      yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
    if (!ok)
      return 0;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = run == 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

/// A field of /proc/self/status ("VmRSS:", "VmHWM:") in KiB; 0 when unreadable.
long status_kib(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr)
    return 0;
  char line[256];
  long kib = 0;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, field, length) == 0) {
      kib = std::strtol(line + length, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return kib;
}

/// What a child process reports of its one load.
struct FreshLoad {
  double seconds = 0;
  long rest_kib = 0; ///< resident before the load
  long peak_kib = 0; ///< VmHWM after it, the result still held
  bool ok = false;
};

/// Loads `text` once in a forked child, whose heap has no freed memory to reuse: every page the
/// load needs is fresh, as in the server's first load of a text. The parent hands its own free
/// pages back first, so the child does not write into pages it shares with the parent. The
/// documents share the text, as the server's do: the load builds the line index and copies
/// nothing of the text.
FreshLoad load_in_fresh_process(const std::shared_ptr<const std::string>& text) {
  malloc_trim(0);
  int fds[2];
  if (pipe(fds) != 0)
    return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) {
    close(fds[0]);
    FreshLoad report;
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    report.rest_kib = status_kib("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    auto result = yaml_parser::Loader{}.load(std::make_shared<const yaml_parser::LineIndex>(text));
    benchmark::DoNotOptimize(result);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.peak_kib = status_kib("VmHWM:");
    report.ok = result.has_value();
    const ssize_t written = write(fds[1], &report, sizeof report);
    _exit(written == static_cast<ssize_t>(sizeof report) ? 0 : 1);
  }
  close(fds[1]);
  FreshLoad report;
  const ssize_t got = read(fds[0], &report, sizeof report);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (got != static_cast<ssize_t>(sizeof report) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  return report;
}

/// One load per iteration in a fresh process; the time is the load's alone (no fork, no exit).
/// Counters: `x_libyaml` (libyaml's bare event parse time over the load's, both the best of the
/// run), `peak_MiB` (VmHWM of the child, the text and the result included), `added_MiB` (that
/// peak less the child's resident memory before the load).
void BM_LoadFresh(benchmark::State& state, const std::string& name, std::size_t mib) {
  const std::shared_ptr<const std::string>& shared = sized_input(name, mib << 20);
  const std::string& text = *shared;
  if (text.empty())
    return state.SkipWithError("input missing: run bench/generate_inputs.py");
  const double libyaml = libyaml_seconds(text);
  double best = 0;
  long peak = 0, added = 0;
  for (auto _ : state) {
    const FreshLoad load = load_in_fresh_process(shared);
    if (!load.ok)
      return state.SkipWithError("the load in the child process failed");
    state.SetIterationTime(load.seconds);
    best = best == 0 ? load.seconds : std::min(best, load.seconds);
    peak = std::max(peak, load.peak_kib);
    added = std::max(added, load.peak_kib - load.rest_kib);
  }
  state.counters["x_libyaml"] = best > 0 ? libyaml / best : 0;
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.counters["added_MiB"] = static_cast<double>(added) / 1024;
  state.counters["text_MiB"] = static_cast<double>(text.size()) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

/// libyaml's bare event loop on the same texts, for the side-by-side rows.
void BM_LibyamlSized(benchmark::State& state, const std::string& name, std::size_t mib) {
  const std::string& text = *sized_input(name, mib << 20);
  if (text.empty())
    return state.SkipWithError("input missing: run bench/generate_inputs.py");
  for (auto _ : state) {
    const double seconds = libyaml_seconds(text);
    if (seconds == 0)
      return state.SkipWithError("libyaml: parse error");
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

[[maybe_unused]] const bool fresh_registered = [] {
  for (const char* name : {"kubernetes_manifests", "flow_document", "comment_heavy"}) {
    for (std::size_t mib : {1, 10, 50}) {
      // 50 MiB only for the manifests: it is there for the peak memory of a large text.
      if (mib == 50 && std::string_view(name) != "kubernetes_manifests")
        continue;
      const std::string suffix = std::string(name) + "/" + std::to_string(mib) + "MiB";
      const int iterations = mib >= 50 ? 2 : 5;
      benchmark::RegisterBenchmark(("BM_LoadFresh/" + suffix).c_str(), BM_LoadFresh,
                                   std::string(name), mib)
          ->UseManualTime()
          ->Iterations(iterations)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_LibyamlSized/" + suffix).c_str(), BM_LibyamlSized,
                                   std::string(name), mib)
          ->UseManualTime()
          ->Iterations(iterations)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

} // namespace
