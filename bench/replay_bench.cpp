// The editor's loop against the real server: open a 1 MiB multi-document Kubernetes-style
// manifest, then 100 edits, each timed from sending didChange to receiving its
// publishDiagnostics. Reports the median and 95th percentile and the server's peak resident set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "inputs.hpp"
#include "lsp_test_client.hpp"

namespace {

// VmHWM of a live process, in bytes (0 when unreadable).
double peak_rss_bytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) * 1024.0;
  return 0;
}

// The settings of one replay: the defaults, every lint check on (key ordering and a custom tag
// too), or as few checks as the settings allow (parsing and the anchor check only).
nlohmann::json replay_settings(int which) {
  if (which == 1)
    return {{"keyOrdering", true}, {"customTags", {"!ref scalar"}}};
  if (which == 2)
    return {{"flowStyle", "off"}, {"duplicateKeys", "off"}, {"yamlVersion", "1.1"}};
  return nullptr;
}

void BM_ReplayEdits1MiB(benchmark::State& state) {
  const std::string uri = "file:///bench/manifests.yaml";
  std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  for (auto _ : state) {
    e2e::TestClient client(KAVEX_YAML_BINARY);
    client.handshake(replay_settings(static_cast<int>(state.range(0))));
    client.notify("textDocument/didOpen", e2e::did_open(uri, text));
    if (!client.diagnostics(uri)) {
      state.SkipWithError("no diagnostics after didOpen");
      return;
    }
    std::vector<double> ms;
    for (int edit = 0; edit < 100; ++edit) {
      // A typing-like edit: one value changes somewhere in the middle of the file.
      std::string edited = text;
      auto at = edited.find("replicas: ", (edited.size() / 100) * edit);
      if (at != std::string::npos)
        edited.replace(at + 10, 1, std::to_string(edit % 10));
      auto start = std::chrono::steady_clock::now();
      client.notify("textDocument/didChange", e2e::did_change(uri, {edited}));
      // The publication arrives whole; it is not parsed here, so only the server is timed.
      bool published = false;
      while (auto body = client.next_body())
        if (body->find("\"textDocument/publishDiagnostics\"") != std::string::npos) {
          published = true;
          break;
        }
      if (!published) {
        state.SkipWithError("no diagnostics after didChange");
        return;
      }
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[(ms.size() * 95) / 100];
    state.counters["peak_rss_MiB"] = peak_rss_bytes(client.pid()) / (1024.0 * 1024.0);
    client.close_input();
    client.wait_exit();
  }
}
BENCHMARK(BM_ReplayEdits1MiB)
    ->ArgName("settings") // 0 defaults, 1 every check, 2 fewest checks
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
