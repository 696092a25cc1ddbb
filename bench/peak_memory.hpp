// The peak resident memory of one run of a request, as a multiple of the process's memory at
// rest before it: what a request adds on top of the text and tree the server holds.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace bench_support {

/// A field of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; 0 when unreadable.
inline double status_mib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0)
      return std::stod(line.substr(std::string_view(field).size())) / 1024.0;
  return 0;
}

/// Runs `run` once per iteration with the peak reset before it (/proc/self/clear_refs), and
/// reports the memory at rest, the peak and their ratio. What `run` returns is dropped outside
/// the measured peak only after it was read.
template <class Run> void measure_peak(benchmark::State& state, Run run) {
  double rest = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    rest = status_mib("VmRSS:");
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    state.ResumeTiming();
    {
      auto answer = run();
      benchmark::DoNotOptimize(answer);
      state.PauseTiming();
      peak = status_mib("VmHWM:");
    }
    state.ResumeTiming();
  }
  state.counters["rest_MiB"] = rest;
  state.counters["peak_MiB"] = peak;
  state.counters["peak_per_rest"] = rest > 0 ? peak / rest : 0;
}

} // namespace bench_support
