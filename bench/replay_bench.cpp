// The editor's loop against the real server: open a 1 MiB multi-document Kubernetes-style
// manifest, then 100 edits, each timed from sending didChange to receiving its
// publishDiagnostics. Reports the median and 95th percentile and the server's peak resident set.
// One variant validates every edit against a schema the server downloaded once and keeps cached;
// it is served by a loopback proxy, so the benchmark never leaves the machine.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "document_store/snapshot.hpp"
#include "http_test_server.hpp"
#include "inputs.hpp"
#include "lint/lint.hpp"
#include "lsp_test_client.hpp"
#include "lsp_types/diagnostic.hpp"
#include "lsp_types/diagnostic_text.hpp"

namespace {

// The server the replays drive: the one built beside the benchmark, or the binary that
// KAVEX_BENCH_SERVER names, so that two builds can be compared turn by turn on one machine.
std::string server_binary() {
  const char* other = std::getenv("KAVEX_BENCH_SERVER");
  return other != nullptr && *other != '\0' ? std::string(other) : std::string(KAVEX_YAML_BINARY);
}

// VmHWM of a live process, in bytes (0 when unreadable).
double peak_rss_bytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) * 1024.0;
  return 0;
}

// The minor page faults of a live process so far, all its threads together (0 when unreadable):
// on this machine each fault of a fresh page costs more than most of the work around it.
double minor_faults(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name may hold spaces: the fields are counted after its closing parenthesis.
  const auto close = all.rfind(')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(all.substr(close + 1));
  std::string field;
  // state ppid pgrp session tty_nr tpgid flags minflt: minflt is the eighth after the name.
  for (int i = 0; i < 8 && fields >> field; ++i) {
  }
  return field.empty() ? 0 : std::stod(field);
}

// Starts a new peak for VmHWM of a live process (the kernel's "5" of clear_refs), so that the
// peak of what follows can be told from an earlier one. False when the system refuses.
bool reset_peak_rss(pid_t pid) {
  std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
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

// Where the manifest schema is served (through the loopback server as proxy).
constexpr const char* kSchemaUrl = "http://schemas.test/manifest.json";

// The settings of one replay: the defaults, every lint check on (key ordering and a custom tag
// too), as few checks as the settings allow (parsing and the anchor check only), or the defaults
// plus a `schemas` glob that gives the manifest the cached schema above. Every replay runs
// offline (the test client's handshake adds a refusing proxy and switches the catalog off), so
// the Kubernetes schema the manifest's first document asks for fails at once, as it would for
// an editor without network.
nlohmann::json replay_settings(int which, const http_test::HttpTestServer& proxy) {
  if (which == 1)
    return {{"keyOrdering", true}, {"customTags", {"!ref scalar"}}};
  if (which == 2)
    return {{"flowStyle", "off"}, {"duplicateKeys", "off"}, {"yamlVersion", "1.1"}};
  if (which == 3)
    return {{"httpProxy", proxy.origin()}, {"schemas", {{kSchemaUrl, "/bench/*.yaml"}}}};
  return nlohmann::json::object();
}

// One typing-like edit of `text` (a value changes somewhere in the file, edit `edit` of
// `edits`), timed from sending its didChange to receiving its publication, in milliseconds; none
// when no publication came. The message is written out before the clock starts and the
// publication is not parsed, so only the server is timed.
std::optional<double> timed_edit(e2e::TestClient& client, const std::string& uri,
                                 const std::string& text, int edit, int edits,
                                 std::chrono::milliseconds timeout) {
  std::string edited = text;
  auto at = edited.find("replicas: ", (edited.size() / static_cast<std::size_t>(edits)) *
                                          static_cast<std::size_t>(edit));
  if (at != std::string::npos)
    edited[at + 10] = static_cast<char>('0' + edit % 10);
  const std::string frame =
      e2e::TestClient::notification_frame("textDocument/didChange", e2e::did_change(uri, {edited}));
  e2e::TestClient::warm_output(frame);
  const auto start = std::chrono::steady_clock::now();
  client.send_raw(frame);
  while (auto body = client.next_body(timeout))
    if (body->find("\"textDocument/publishDiagnostics\"") != std::string::npos)
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
          .count();
  return std::nullopt;
}

void BM_ReplayEdits1MiB(benchmark::State& state) {
  const std::string uri = "file:///bench/manifests.yaml";
  std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  http_test::HttpTestServer proxy;
  proxy.set(kSchemaUrl, http_test::json_answer(kManifestSchema));
  if (proxy.port() == 0) {
    state.SkipWithError("no loopback port for the schema proxy");
    return;
  }
  for (auto _ : state) {
    e2e::TestClient client(server_binary());
    client.handshake(replay_settings(static_cast<int>(state.range(0)), proxy));
    client.notify("textDocument/didOpen", e2e::did_open(uri, text));
    const auto served_before = proxy.count(kSchemaUrl);
    if (!client.diagnostics(uri)) {
      state.SkipWithError("no diagnostics after didOpen");
      return;
    }
    if (state.range(0) == 3 && proxy.count(kSchemaUrl) != served_before + 1) {
      state.SkipWithError("the schema was not downloaded once");
      return;
    }
    std::vector<double> ms;
    for (int edit = 0; edit < 100; ++edit) {
      auto took = timed_edit(client, uri, text, edit, 100, std::chrono::seconds(10));
      if (!took) {
        state.SkipWithError("no diagnostics after didChange");
        return;
      }
      ms.push_back(*took);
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

// The settings of the large replays: the defaults, or every check on (key ordering and a custom
// tag besides the default flow-style and duplicate-key checks, and the manifest schema).
nlohmann::json large_settings(int which, const http_test::HttpTestServer& proxy) {
  if (which == 0)
    return nlohmann::json::object();
  auto all = replay_settings(3, proxy);
  all.update(replay_settings(1, proxy));
  return all;
}

// Opens a small manifest that the schema glob also covers and waits until it is diagnosed, with
// the schema when one applies: afterwards the schema is cached, so a large text's open and edits
// publish once each, as they do in an editor that has worked a while.
bool open_small_first(e2e::TestClient& client, bool with_schema) {
  const std::string uri = "file:///bench/small.yaml";
  client.notify("textDocument/didOpen", e2e::did_open(uri, "kind: Deployment\n"));
  return client
      .wait_for(
          [&](const nlohmann::json& m) {
            if (m.value("method", "") != "textDocument/publishDiagnostics")
              return false;
            const auto& params = m["params"];
            if (params.value("uri", "") != uri)
              return false;
            if (!with_schema)
              return true;
            for (const auto& d : params["diagnostics"])
              if (d.value("code", "").rfind("schema", 0) == 0)
                return true;
            return false;
          },
          std::chrono::seconds(30))
      .has_value();
}

// The time of a large text's didOpen to its publication, in milliseconds; none when no
// publication came.
std::optional<double> timed_open(e2e::TestClient& client, const std::string& uri,
                                 const std::string& text) {
  const std::string frame =
      e2e::TestClient::notification_frame("textDocument/didOpen", e2e::did_open(uri, text));
  e2e::TestClient::warm_output(frame);
  const auto start = std::chrono::steady_clock::now();
  client.send_raw(frame);
  while (auto body = client.next_body(std::chrono::seconds(120)))
    if (body->find("\"textDocument/publishDiagnostics\"") != std::string::npos &&
        body->find(uri) != std::string::npos)
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
          .count();
  return std::nullopt;
}

// Lets this process (the client side of the replays) reuse its freed memory for the next large
// message instead of mapping fresh pages for it. The test client copies each message body it
// reads into a string of its own before the clock stops; a body past glibc's largest threshold
// for mapping blocks on their own (32 MiB: the publication of a 50 MiB text is about 90 MB, nearly
// twice that) was mapped anew for every edit, and faulting its fresh pages in took about a third of
// a second, which was timed as the server's while a 10 MiB text's body reused the heap's
// pages. Called once, before the first server starts; only the client's allocator changes.
void keep_client_memory() {
  static const bool kept = [] {
    (void)mallopt(M_MMAP_MAX, 0);
    (void)mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
  }();
  (void)kept;
}

// The same replay at 1, 10 and 50 MiB, with the defaults or every check on: the time of an edit
// and the peak resident set should grow with the text, no faster. Fewer edits, as each one
// parses the whole text. The open of the text is timed too, in the fresh server.
void BM_ReplayEditsLarge(benchmark::State& state) {
  const std::string uri = "file:///bench/manifests.yaml";
  const std::size_t mib = static_cast<std::size_t>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  const std::string text = bench_inputs::kubernetes_manifests(mib << 20);
  const int edits = mib >= 50 ? 5 : 20;
  keep_client_memory();
  http_test::HttpTestServer proxy;
  proxy.set(kSchemaUrl, http_test::json_answer(kManifestSchema));
  if (proxy.port() == 0) {
    state.SkipWithError("no loopback port for the schema proxy");
    return;
  }
  for (auto _ : state) {
    e2e::TestClient client(server_binary());
    client.handshake(large_settings(which, proxy));
    if (!open_small_first(client, which != 0)) {
      state.SkipWithError("no diagnostics for the small text");
      return;
    }
    // The publication of the open is this client's first large message; its memory is made
    // ready beforehand, as an edit's publication finds it (twice the text: more than the
    // largest publication here).
    client.warm_input(2 * text.size());
    const double faults_before_open = minor_faults(client.pid());
    const auto opened = timed_open(client, uri, text);
    const double open_faults = minor_faults(client.pid()) - faults_before_open;
    if (!opened) {
      state.SkipWithError("no diagnostics after didOpen");
      return;
    }
    const double open_rss = peak_rss_bytes(client.pid());
    const bool edit_peak_alone = reset_peak_rss(client.pid());
    std::vector<double> ms;
    std::vector<double> faults;
    for (int edit = 0; edit < edits; ++edit) {
      const double faults_before = minor_faults(client.pid());
      auto took = timed_edit(client, uri, text, edit, edits, std::chrono::seconds(60));
      if (!took) {
        state.SkipWithError("no diagnostics after didChange");
        return;
      }
      ms.push_back(*took);
      faults.push_back(minor_faults(client.pid()) - faults_before);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(faults.begin(), faults.end());
    state.counters["open_ms"] = *opened;
    // Pages faulted in while the open or an edit ran (also those brought in ahead by one call):
    // unlike the times, hardly moved by the load of the machine, so an open that takes more
    // fresh pages than an edit is seen at once.
    state.counters["open_faults"] = open_faults;
    state.counters["edit_faults"] = faults[faults.size() / 2];
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[(ms.size() * 95) / 100];
    state.counters["ms_per_MiB"] = ms[ms.size() / 2] / static_cast<double>(mib);
    state.counters["open_rss_MiB"] = open_rss / (1024.0 * 1024.0);
    // The edits' own peak where the system lets it be reset, else the whole session's.
    const double rss = peak_rss_bytes(client.pid());
    state.counters["edit_rss_MiB"] = rss / (1024.0 * 1024.0);
    state.counters["edit_rss_per_text"] = rss / static_cast<double>(text.size());
    state.counters["edit_rss_alone"] = edit_peak_alone ? 1 : 0;
    client.close_input();
    client.wait_exit(std::chrono::seconds(60));
  }
}
BENCHMARK(BM_ReplayEditsLarge)
    ->ArgNames({"MiB", "settings"}) // settings: 0 defaults, 1 every check and the schema
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The lint options of the large replay with every check on: key ordering and a custom tag
// besides the default checks.
lint::LintOptions every_lint_check() {
  lint::LintOptions options;
  options.key_ordering = true;
  const std::string tags[] = {"!ref scalar"};
  options.custom_tags = lint::merge_custom_tags(tags, {});
  return options;
}

// Reports an iteration's time per MiB of a text of `mib` MiB, in milliseconds.
void count_ms_per_mib(benchmark::State& state, std::size_t mib) {
  state.counters["ms_per_MiB"] = benchmark::Counter(static_cast<double>(mib) / 1000.0,
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The lint stage of one edit of the large replay with every check on, in process: the text is
// parsed once and each iteration lints the stored tree into a list that reuses the room of the
// one before, as the server's runs do. Its time per MiB should not grow with the text; the
// replay above times the whole edit, this one the checks and their diagnostics' positions alone.
void BM_LintEveryCheckLarge(benchmark::State& state) {
  const std::size_t mib = static_cast<std::size_t>(state.range(0));
  const std::string text = bench_inputs::kubernetes_manifests(mib << 20);
  const auto snapshot = document_store::Snapshot::build("file:///bench/manifests.yaml", 1, text);
  const lint::LintOptions options = every_lint_check();
  // One run before the clock: the server's list has the room of the one before it.
  std::vector<lsp_types::Diagnostic> found;
  lint::lint_into(snapshot->documents(), options, found);
  for (auto _ : state) {
    found.clear();
    lint::lint_into(snapshot->documents(), options, found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["diagnostics"] = static_cast<double>(found.size());
  count_ms_per_mib(state, mib);
}
BENCHMARK(BM_LintEveryCheckLarge)
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

// The writing of the publication of the large replay's lint diagnostics with every check on, in
// process: the JSON text of the list, into a buffer reserved once at the size the server
// reserves. Its time per MiB of text should not grow with the text either.
void BM_WritePublicationLarge(benchmark::State& state) {
  const std::size_t mib = static_cast<std::size_t>(state.range(0));
  const std::string text = bench_inputs::kubernetes_manifests(mib << 20);
  const auto snapshot = document_store::Snapshot::build("file:///bench/manifests.yaml", 1, text);
  const lint::LintOptions options = every_lint_check();
  const auto found = lint::lint(snapshot->documents(), options);
  std::string out;
  out.reserve(lsp_types::diagnostics_json_size_hint(found));
  for (auto _ : state) {
    out.clear();
    lsp_types::append_diagnostics_json(out, found);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["diagnostics"] = static_cast<double>(found.size());
  state.counters["json_bytes_per_text_byte"] =
      static_cast<double>(out.size()) / static_cast<double>(text.size());
  count_ms_per_mib(state, mib);
}
BENCHMARK(BM_WritePublicationLarge)
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

// 200,000 aliases without an anchor, each one lint diagnostic: all on one line, or one per line.
// The time from didOpen to the published diagnostics must not depend much on the layout (the
// positions of diagnostics on one long line once took seconds).
void BM_AliasDiagnostics(benchmark::State& state) {
  const std::string uri = "file:///bench/aliases.yaml";
  const bool one_line = state.range(0) == 1;
  std::string text = one_line ? "x: [" : "x:\n";
  for (int i = 0; i < 200000; ++i)
    text += one_line ? "*a, " : "- *a\n";
  if (one_line)
    text += "]\n";
  for (auto _ : state) {
    e2e::TestClient client(server_binary());
    client.handshake();
    auto start = std::chrono::steady_clock::now();
    client.notify("textDocument/didOpen", e2e::did_open(uri, text));
    bool published = false;
    while (auto body = client.next_body(std::chrono::seconds(600)))
      if (body->find("\"textDocument/publishDiagnostics\"") != std::string::npos) {
        published = true;
        break;
      }
    if (!published) {
      state.SkipWithError("no diagnostics after didOpen");
      return;
    }
    state.counters["publish_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    client.close_input();
    client.wait_exit(std::chrono::seconds(60));
  }
}
BENCHMARK(BM_AliasDiagnostics)
    ->ArgName("one_line")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
