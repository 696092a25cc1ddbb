// A soak run against the real server: 200 open documents, edited round-robin at 50 edits a
// second by a client that reads nothing until the burst is over. Reports the server's peak and
// final resident set, how many documents did not end on their newest text, one run's time
// before the burst, and how long a request sent after the burst takes to be answered (the
// client then reads everything the server wrote meanwhile). The burst lasts 10 s; set
// KAVEX_SOAK_SECONDS for another length (the figure is 60).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "inputs.hpp"
#include "lsp_test_client.hpp"

namespace {

constexpr int kDocuments = 200;
constexpr int kEditsPerSecond = 50;

// A /proc/PID/status field in MiB (0 when unreadable).
double status_mib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::stod(line.substr(field.size())) / 1024.0;
  return 0;
}

int soak_seconds() {
  if (const char* text = std::getenv("KAVEX_SOAK_SECONDS")) {
    const int value = std::atoi(text);
    if (value > 0)
      return value;
  }
  return 10;
}

std::string uri_of(int document) { return "file:///soak/d" + std::to_string(document) + ".yaml"; }

// Version `version` of a document: a few Kubernetes-style manifests and a last document whose
// unused anchor names the version.
std::string text_of(const std::string& manifests, int version) {
  return manifests + "---\nmarker: &v" + std::to_string(version) + " 1\n";
}

std::string newest_message(int version) {
  return "Anchor 'v" + std::to_string(version) + "' is never used";
}

// The message of a publication's unused-anchor diagnostic (the manifests have flow-style
// warnings besides), or "" when it has none.
std::string marker_message(const nlohmann::json& params) {
  for (const auto& d : params["diagnostics"])
    if (d.value("code", "") == "unusedAnchor")
      return d.value("message", "");
  return "";
}

void BM_Soak200Documents(benchmark::State& state) {
  const int seconds = soak_seconds();
  const std::string manifests = bench_inputs::kubernetes_manifests(4096);
  for (auto _ : state) {
    e2e::TestClient client(KAVEX_YAML_BINARY);
    client.handshake();
    std::vector<int> version(kDocuments, 0);
    for (int d = 0; d < kDocuments; ++d) {
      client.notify("textDocument/didOpen", e2e::did_open(uri_of(d), text_of(manifests, 0)));
      if (!client.diagnostics(uri_of(d))) {
        state.SkipWithError("no diagnostics after didOpen");
        return;
      }
    }

    // One run's time, on a quiet server.
    auto change = [&](int d) {
      ++version[d];
      client.notify("textDocument/didChange",
                    {{"textDocument", {{"uri", uri_of(d)}, {"version", version[d]}}},
                     {"contentChanges", {{{"text", text_of(manifests, version[d])}}}}});
    };
    auto started = std::chrono::steady_clock::now();
    change(0);
    if (!client.diagnostics(uri_of(0))) {
      state.SkipWithError("no diagnostics after didChange");
      return;
    }
    const double run_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();

    // The burst, at a steady pace; nothing is read meanwhile.
    const auto interval = std::chrono::microseconds(1'000'000 / kEditsPerSecond);
    const int edits = seconds * kEditsPerSecond;
    auto next_send = std::chrono::steady_clock::now();
    double peak_during_mib = 0;
    for (int edit = 0; edit < edits; ++edit) {
      change(edit % kDocuments);
      next_send += interval;
      std::this_thread::sleep_until(next_send);
      if (edit % kEditsPerSecond == 0)
        peak_during_mib = std::max(peak_during_mib, status_mib(client.pid(), "VmRSS:"));
    }

    // A request after the burst. Its answer comes after everything the server wrote meanwhile,
    // which is read raw here (parsed only afterwards): the time is the server's and the pipe's.
    started = std::chrono::steady_clock::now();
    client.request(1, "shutdown");
    std::vector<std::string> backlog;
    double backlog_bytes = 0;
    bool answered = false;
    while (auto body = client.next_body()) {
      if (body->find("\"method\"") == std::string::npos &&
          body->find("\"id\":1") != std::string::npos) {
        answered = true;
        break;
      }
      backlog_bytes += static_cast<double>(body->size());
      backlog.push_back(std::move(*body));
    }
    if (!answered) {
      state.SkipWithError("no answer to the request after the burst");
      return;
    }
    const double answer_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    std::vector<std::string> last(kDocuments);
    auto collect = [&](const nlohmann::json& m) {
      if (m.value("method", "") != "textDocument/publishDiagnostics")
        return;
      const std::string uri = m["params"].value("uri", "");
      for (int d = 0; d < kDocuments; ++d)
        if (uri == uri_of(d))
          last[d] = marker_message(m["params"]);
    };
    for (const auto& body : backlog)
      collect(nlohmann::json::parse(body, nullptr, false));
    while (auto m = client.next(std::chrono::seconds(2)))
      collect(*m);
    int stale = 0;
    for (int d = 0; d < kDocuments; ++d)
      if (last[d] != newest_message(version[d]))
        ++stale;

    state.counters["edits"] = edits;
    state.counters["run_ms"] = run_ms;
    state.counters["answer_after_burst_ms"] = answer_ms;
    state.counters["stale_documents"] = stale;
    state.counters["backlog_MiB"] = backlog_bytes / (1024.0 * 1024.0);
    state.counters["rss_sampled_max_MiB"] = peak_during_mib;
    state.counters["peak_rss_MiB"] = status_mib(client.pid(), "VmHWM:");
    client.close_input();
    client.wait_exit();
  }
}
BENCHMARK(BM_Soak200Documents)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
