// The editor's loop against the real server: open a 1 MiB multi-document Kubernetes-style
// manifest, then 100 edits, each timed from sending didChange to receiving its
// publishDiagnostics. Reports the median and 95th percentile and the server's peak resident set.
// One variant validates every edit against a schema the server downloaded once and keeps cached;
// it is served by a loopback proxy, so the benchmark never leaves the machine.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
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

// A schema every generated manifest satisfies, touching most of each one: required keys, types,
// an enum, patterns, nested objects and arrays of objects.
constexpr const char* kManifestSchema = R"({
  "type": "object",
  "required": ["apiVersion", "kind", "metadata", "spec"],
  "properties": {
    "apiVersion": {"type": "string", "pattern": "^[a-z0-9./]+$"},
    "kind": {"enum": ["Deployment", "Service", "ConfigMap"]},
    "metadata": {
      "type": "object",
      "required": ["name"],
      "properties": {
        "name": {"type": "string", "pattern": "^[a-z0-9-]+$", "maxLength": 63},
        "namespace": {"type": "string"},
        "labels": {"type": "object", "additionalProperties": {"type": "string"}},
        "annotations": {"type": "object", "additionalProperties": {"type": "string"}}
      }
    },
    "spec": {
      "type": "object",
      "properties": {
        "replicas": {"type": "integer", "minimum": 0},
        "selector": {"type": "object"},
        "template": {
          "type": "object",
          "properties": {
            "spec": {
              "type": "object",
              "properties": {
                "containers": {
                  "type": "array",
                  "minItems": 1,
                  "items": {
                    "type": "object",
                    "required": ["name", "image"],
                    "properties": {
                      "name": {"type": "string"},
                      "image": {"type": "string", "minLength": 1},
                      "args": {"type": "array", "items": {"type": "string"}},
                      "ports": {"type": "array", "items": {"type": "object", "properties": {
                        "containerPort": {"type": "integer", "maximum": 65535},
                        "protocol": {"enum": ["TCP", "UDP"]}}}},
                      "env": {"type": "array", "items": {"type": "object",
                        "required": ["name"]}},
                      "resources": {"type": "object"}
                    }
                  }
                }
              }
            }
          }
        }
      }
    }
  }
})";

// A one-answer HTTP proxy on 127.0.0.1: every plain request gets `body` as JSON, CONNECT (any
// https target) is refused. Serves one connection at a time; the server asks once and caches.
class SchemaProxy {
public:
  explicit SchemaProxy(std::string body) : body_(std::move(body)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SchemaProxy() {
    stop_ = true;
    if (thread_.joinable())
      thread_.join();
    if (fd_ >= 0)
      ::close(fd_);
  }
  SchemaProxy(const SchemaProxy&) = delete;
  SchemaProxy& operator=(const SchemaProxy&) = delete;

  bool ok() const { return port_ != 0; }
  /// Schema answers given so far (refused CONNECTs not counted).
  int served() const { return served_.load(); }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0)
        continue;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        continue;
      std::string head;
      char chunk[4096];
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        ssize_t n = ::read(client, chunk, sizeof chunk);
        if (n <= 0)
          break;
        head.append(chunk, static_cast<std::size_t>(n));
      }
      const bool connect = head.rfind("CONNECT ", 0) == 0;
      if (!connect)
        ++served_;
      std::string response =
          connect ? std::string("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                  : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
      for (std::size_t done = 0; done < response.size();) {
        ssize_t n = ::write(client, response.data() + done, response.size() - done);
        if (n <= 0)
          break;
        done += static_cast<std::size_t>(n);
      }
      ::close(client);
    }
  }

  std::string body_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> served_{0};
  std::thread thread_;
};

// The settings of one replay: the defaults, every lint check on (key ordering and a custom tag
// too), as few checks as the settings allow (parsing and the anchor check only), or the defaults
// plus a `schemas` glob that gives the manifest the cached schema above. Every replay runs
// offline (the test client's handshake adds a refusing proxy and switches the catalog off), so
// the Kubernetes schema the manifest's first document asks for fails at once, as it would for
// an editor without network.
nlohmann::json replay_settings(int which, const SchemaProxy& proxy) {
  if (which == 1)
    return {{"keyOrdering", true}, {"customTags", {"!ref scalar"}}};
  if (which == 2)
    return {{"flowStyle", "off"}, {"duplicateKeys", "off"}, {"yamlVersion", "1.1"}};
  if (which == 3)
    return {{"httpProxy", proxy.origin()},
            {"schemas", {{"http://schemas.test/manifest.json", "/bench/*.yaml"}}}};
  return nlohmann::json::object();
}

void BM_ReplayEdits1MiB(benchmark::State& state) {
  const std::string uri = "file:///bench/manifests.yaml";
  std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  SchemaProxy proxy(kManifestSchema);
  if (!proxy.ok()) {
    state.SkipWithError("no loopback port for the schema proxy");
    return;
  }
  for (auto _ : state) {
    e2e::TestClient client(KAVEX_YAML_BINARY);
    client.handshake(replay_settings(static_cast<int>(state.range(0)), proxy));
    client.notify("textDocument/didOpen", e2e::did_open(uri, text));
    const int served_before = proxy.served();
    if (!client.diagnostics(uri)) {
      state.SkipWithError("no diagnostics after didOpen");
      return;
    }
    if (state.range(0) == 3 && proxy.served() != served_before + 1) {
      state.SkipWithError("the schema was not downloaded once");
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
    ->ArgName("settings") // 0 defaults, 1 every check, 2 fewest checks, 3 defaults + schema
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
