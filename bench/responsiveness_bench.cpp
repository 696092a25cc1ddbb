// How long a large document's work holds an answer about another one. Against the real server:
// a hover on a two-line file sent alone, right behind a formatting request for a 4 MiB manifest,
// and right behind an edit of that manifest; each timed from sending the hover to its answer
// (median and 95th percentile of 20), with how often the hover's answer came first. Run it under
// `taskset -c 0-1` and `taskset -c 0-7` to see it on 2 and 8 cores.
//
// And against a hostile text: 8 MB of 200,000 distinct keys, each with small flow collections.
// Each query on it (completion in its middle, code actions at its second line, the outline, the
// colors, selection ranges of 1,000 positions at its start and at its end) is timed alone, then
// with a hover on the two-line file sent right behind it; and a 4 MiB didChange of another file
// likewise. KAVEX_BENCH_SERVER names another server binary to drive (a build to compare with).
//
// In-process, the numbers behind the size from which a text's work goes to the blocking pool:
// the parse and lint of one text of a given size on the calling thread, and one round trip of
// an empty job to the pool and back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include "document_store/snapshot.hpp"
#include "inputs.hpp"
#include "lint/lint.hpp"
#include "lsp/runtime.hpp"
#include "lsp_test_client.hpp"

namespace {

using nlohmann::json;

constexpr const char* kLarge = "file:///bench/large.yaml";
constexpr const char* kSmall = "file:///bench/small.yaml";

// The server driven: the one built beside the benchmark, or the binary KAVEX_BENCH_SERVER names.
std::string server_binary() {
  const char* other = std::getenv("KAVEX_BENCH_SERVER");
  return other != nullptr && *other != '\0' ? std::string(other) : std::string(KAVEX_YAML_BINARY);
}

json hover_params() {
  return {{"textDocument", {{"uri", kSmall}}}, {"position", {{"line", 1}, {"character", 2}}}};
}

bool answers(const std::string& body, int id) {
  return body.rfind("{\"id\":" + std::to_string(id) + ",", 0) == 0;
}

// Whether each of `uris` had its diagnostics published within `patience` (each in turn).
bool published_for(e2e::TestClient& client, std::initializer_list<const char*> uris,
                   std::chrono::seconds patience) {
  for (const char* uri : uris)
    if (!client.wait_for(
            [&](const json& m) {
              return m.value("method", "") == "textDocument/publishDiagnostics" &&
                     m["params"]["uri"] == uri;
            },
            patience))
      return false;
  return true;
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Reads until every id in `ids` is answered and, when `publication` is set, the large file's
// diagnostics came; gives the time the hover's answer (id `hover`) took from `start`, and
// whether it came before every other answer.
struct Outcome {
  double hover_ms = 0;
  bool hover_first = false;
};
std::optional<Outcome> collect(e2e::TestClient& client, std::chrono::steady_clock::time_point start,
                               int hover, std::vector<int> others, bool publication) {
  Outcome out;
  bool hover_seen = hover < 0; // none to wait for
  bool other_seen = false;
  while (!hover_seen || !others.empty() || publication) {
    auto body = client.next_body(std::chrono::seconds(60));
    if (!body)
      return std::nullopt;
    if (answers(*body, hover)) {
      out.hover_ms = ms_since(start);
      out.hover_first = !other_seen;
      hover_seen = true;
      continue;
    }
    const auto before = others.size();
    std::erase_if(others, [&](int id) { return answers(*body, id); });
    if (others.size() != before)
      other_seen = true;
    if (publication && body->find("\"textDocument/publishDiagnostics\"") != std::string::npos &&
        body->find(kLarge) != std::string::npos) {
      publication = false;
      other_seen = true;
    }
  }
  return out;
}

// 0: the hover alone; 1: right behind a formatting request for the large file; 2: right behind
// an edit of the large file.
void BM_HoverBehindLargeWork(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  std::string large = bench_inputs::kubernetes_manifests(std::size_t{4} << 20);
  // Formatting must have something to do: a flow mapping on one line is laid out anew.
  large.insert(0, "top: {a: 1,   b: 2}\n");
  for (auto _ : state) {
    e2e::TestClient client(server_binary());
    client.handshake();
    client.notify("textDocument/didOpen", e2e::did_open(kSmall, "a:\n  b: 1\n"));
    client.notify("textDocument/didOpen", e2e::did_open(kLarge, large));
    if (!published_for(client, {kSmall, kLarge}, std::chrono::seconds(60))) {
      state.SkipWithError("no diagnostics after didOpen");
      return;
    }
    const std::string hover_frame = e2e::TestClient::frame({{"jsonrpc", "2.0"},
                                                            {"id", 1},
                                                            {"method", "textDocument/hover"},
                                                            {"params", hover_params()}});
    std::vector<double> ms;
    int first = 0;
    for (int i = 0; i < 20; ++i) {
      const int hover = 1000 + 2 * i;
      const int other = hover + 1;
      std::string hover_bytes = hover_frame;
      // The same frame with this round's id: "id":1 is written once, before the method.
      const std::string one = "\"id\":1,";
      const std::string mine = "\"id\":" + std::to_string(hover) + ",";
      auto at = hover_bytes.find(one);
      hover_bytes.replace(at, one.size(), mine);
      // The Content-Length grows with the id.
      const auto body_start = hover_bytes.find("\r\n\r\n") + 4;
      hover_bytes = "Content-Length: " + std::to_string(hover_bytes.size() - body_start) +
                    "\r\n\r\n" + hover_bytes.substr(body_start);
      std::string before;
      if (mode == 1)
        before =
            e2e::TestClient::frame({{"jsonrpc", "2.0"},
                                    {"id", other},
                                    {"method", "textDocument/formatting"},
                                    {"params",
                                     {{"textDocument", {{"uri", kLarge}}},
                                      {"options", {{"tabSize", 2}, {"insertSpaces", true}}}}}});
      if (mode == 2) {
        std::string edited = large;
        edited[edited.find("replicas: ") + 10] = static_cast<char>('0' + i % 10);
        before = e2e::TestClient::notification_frame("textDocument/didChange",
                                                     e2e::did_change(kLarge, {edited}));
      }
      client.send_raw(before);
      const auto start = std::chrono::steady_clock::now();
      client.send_raw(hover_bytes);
      auto outcome = collect(client, start, hover,
                             mode == 1 ? std::vector<int>{other} : std::vector<int>{}, mode == 2);
      if (!outcome) {
        state.SkipWithError("an answer did not come");
        return;
      }
      ms.push_back(outcome->hover_ms);
      first += outcome->hover_first ? 1 : 0;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["hover_median_ms"] = ms[ms.size() / 2];
    state.counters["hover_p95_ms"] = ms[(ms.size() * 95) / 100];
    state.counters["hover_first"] = static_cast<double>(first) / static_cast<double>(ms.size());
    client.close_input();
    client.wait_exit(std::chrono::seconds(60));
  }
}
BENCHMARK(BM_HoverBehindLargeWork)
    ->ArgName("behind") // 0 nothing, 1 formatting 4 MiB, 2 an edit of 4 MiB
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

constexpr const char* kKeys = "file:///bench/keys.yaml";
constexpr const char* kEdited = "file:///bench/edited.yaml";
constexpr int kKeyCount = 200000;

std::string distinct_keys_text(int count) { return bench_inputs::distinct_keys(count); }

std::string with_id(const std::string& method, int id, json params) {
  return e2e::TestClient::frame(
      {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}

// Sends a hover with `id` alone and adds the time of its answer to `times`; false when no answer
// came.
bool time_hover_alone(e2e::TestClient& client, int id, std::vector<double>& times) {
  const auto start = std::chrono::steady_clock::now();
  client.send_raw(with_id("textDocument/hover", id, hover_params()));
  if (!collect(client, start, id, {}, false))
    return false;
  times.push_back(ms_since(start));
  return true;
}

json on_keys(json more = json::object()) {
  more["textDocument"] = {{"uri", kKeys}};
  return more;
}

json positions_from(int first_line, int count) {
  json out = json::array();
  for (int i = 0; i < count; ++i)
    out.push_back({{"line", first_line + i}, {"character", 4}});
  return out;
}

// The request of `kind` on the large text, as a frame with id `id`; kind 6 is the didChange.
std::string request_of(int kind, int id, int round) {
  const int lines = 3 * kKeyCount;
  switch (kind) {
  case 0:
    return with_id("textDocument/completion", id,
                   on_keys({{"position", {{"line", lines / 2}, {"character", 3}}}}));
  case 1:
    return with_id("textDocument/codeAction", id,
                   on_keys({{"range",
                             {{"start", {{"line", 1}, {"character", 9}}},
                              {"end", {{"line", 1}, {"character", 9}}}}},
                            {"context", {{"diagnostics", json::array()}}}}));
  case 2:
    return with_id("textDocument/documentSymbol", id, on_keys());
  case 3:
    return with_id("textDocument/documentColor", id, on_keys());
  case 4:
    return with_id("textDocument/selectionRange", id,
                   on_keys({{"positions", positions_from(0, 1000)}}));
  case 5:
    return with_id("textDocument/selectionRange", id,
                   on_keys({{"positions", positions_from(lines - 1000, 1000)}}));
  default: {
    static const std::string base = distinct_keys_text(kKeyCount / 2);
    std::string edited = base;
    edited[3] = static_cast<char>('a' + round % 26);
    return e2e::TestClient::notification_frame("textDocument/didChange",
                                               e2e::did_change(kEdited, {edited}));
  }
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One request of `range(0)` (see request_of) on the 8 MB text: its own time alone (to its answer;
// for the didChange, the time its frame takes to write, which waits for the server to read), then a
// hover on the small file sent right behind it, timed from the hover's sending to its answer.
// Medians of 5 rounds.
void BM_HoverBehindRequestOnManyKeys(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string text = distinct_keys_text(kKeyCount);
  const std::string hover_frame = with_id("textDocument/hover", 1, hover_params());
  for (auto _ : state) {
    e2e::TestClient client(server_binary());
    client.handshake();
    client.notify("textDocument/didOpen", e2e::did_open(kSmall, "a:\n  b: 1\n"));
    client.notify("textDocument/didOpen", e2e::did_open(kKeys, text));
    if (kind == 6)
      client.notify("textDocument/didOpen", e2e::did_open(kEdited, distinct_keys_text(10)));
    if (!published_for(client, {kSmall, kKeys}, std::chrono::seconds(120))) {
      state.SkipWithError("no diagnostics after didOpen");
      return;
    }
    client.warm_input(std::size_t{64} << 20);
    int next_id = 100;
    std::vector<double> alone;
    std::vector<double> hover;
    std::vector<double> hover_alone;
    for (int round = 0; round < 5; ++round) {
      // The hover alone.
      if (!time_hover_alone(client, next_id++, hover_alone)) {
        state.SkipWithError("no hover answer");
        return;
      }
      // The request alone; for the didChange, with a hover after it that tells when it was read.
      {
        const int id = next_id++;
        const std::string frame = request_of(kind, id, 2 * round);
        e2e::TestClient::warm_output(frame);
        const auto start = std::chrono::steady_clock::now();
        client.send_raw(frame);
        // A didChange has no answer: its time is what the writing of its frame takes.
        if (kind == 6)
          alone.push_back(ms_since(start));
        else if (!collect(client, start, -1, {id}, false)) {
          state.SkipWithError("an answer did not come");
          return;
        } else {
          alone.push_back(ms_since(start));
        }
        if (kind == 6 && !published_for(client, {kEdited}, std::chrono::seconds(120))) {
          state.SkipWithError("no diagnostics after the change");
          return;
        }
      }
      // The request with a hover right behind it.
      {
        const int id = next_id++;
        const int h = next_id++;
        const std::string frame = request_of(kind, id, 2 * round + 1);
        const std::string behind = with_id("textDocument/hover", h, hover_params());
        e2e::TestClient::warm_output(frame);
        const auto sent = std::chrono::steady_clock::now();
        client.send_raw(frame);
        const auto start = std::chrono::steady_clock::now();
        client.send_raw(behind);
        auto outcome =
            collect(client, start, h, kind == 6 ? std::vector<int>{} : std::vector<int>{id}, false);
        if (!outcome) {
          state.SkipWithError("an answer did not come");
          return;
        }
        // Behind a didChange, the hover is timed from the start of the change's writing: the
        // writing itself waits for the server to read.
        hover.push_back(kind == 6
                            ? outcome->hover_ms +
                                  std::chrono::duration<double, std::milli>(start - sent).count()
                            : outcome->hover_ms);
        if (kind == 6 && !published_for(client, {kEdited}, std::chrono::seconds(120))) {
          state.SkipWithError("no diagnostics after the change");
          return;
        }
      }
    }
    state.counters["request_ms"] = median(alone);
    state.counters["hover_behind_ms"] = median(hover);
    state.counters["hover_alone_ms"] = median(hover_alone);
    client.close_input();
    client.wait_exit(std::chrono::seconds(60));
  }
}
BENCHMARK(BM_HoverBehindRequestOnManyKeys)
    ->ArgName("request") // 0 completion, 1 code actions, 2 outline, 3 colors, 4 selection of
                         // 1,000 at the start, 5 at the end, 6 a 4 MiB didChange
    ->DenseRange(0, 6)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Starts `dd` reading a pipe into /dev/null, with the pipe as wide as the server makes its own;
// gives the pipe's writing end, or -1.
int start_dd(pid_t& pid) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return -1;
  (void)::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[0], 0);
    ::execlp("dd", "dd", "of=/dev/null", "bs=1M", "status=none", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[0]);
  return fds[1];
}

void write_all_to(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      return;
    done += static_cast<std::size_t>(n);
  }
}

std::string large_frame(int mode, int round, const std::string& text) {
  if (mode == 2) {
    std::string edited = text;
    edited[edited.find("replicas: ") + 10] = static_cast<char>('0' + round % 10);
    return e2e::TestClient::notification_frame("textDocument/didChange",
                                               e2e::did_change(kLarge, {edited}));
  }
  // A method nobody routes, with the text as its parameter: read, decoded and dropped.
  return e2e::TestClient::notification_frame("bench/unknown", {{"text", text}});
}

// The receipt of one 4 MiB frame written at once: the time the client's write of it takes (the
// writing waits for the reader to make room) and the time until the reader is through. 0: `dd`
// drains the pipe (through: dd ended after the pipe was closed), the pipe's own speed; 1: the
// server, a notification of a method it does not route; 2: the server, a didChange of a 4 MiB
// manifest. Behind the server's frame goes a hover on a small file (through: its answer), timed
// from the start of the frame's writing, and each round also times that hover alone. Medians and
// 90th percentiles of 20 rounds.
void BM_LargeFrameReceipt(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const std::string text = bench_inputs::kubernetes_manifests(std::size_t{4} << 20);
  for (auto _ : state) {
    std::vector<double> write;
    std::vector<double> through;
    std::vector<double> hover_alone;
    if (mode == 0) {
      for (int round = 0; round < 20; ++round) {
        pid_t pid = -1;
        const int fd = start_dd(pid);
        if (fd < 0 || pid < 0) {
          state.SkipWithError("dd did not start");
          return;
        }
        const std::string frame = large_frame(1, round, text);
        e2e::TestClient::warm_output(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // dd is reading
        const auto start = std::chrono::steady_clock::now();
        write_all_to(fd, frame);
        write.push_back(ms_since(start));
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        through.push_back(ms_since(start));
      }
    } else {
      e2e::TestClient client(server_binary());
      client.handshake();
      client.notify("textDocument/didOpen", e2e::did_open(kSmall, "a:\n  b: 1\n"));
      client.notify("textDocument/didOpen", e2e::did_open(kLarge, text));
      if (!published_for(client, {kSmall, kLarge}, std::chrono::seconds(60))) {
        state.SkipWithError("no diagnostics after didOpen");
        return;
      }
      int next_id = 100;
      for (int round = 0; round < 20; ++round) {
        if (!time_hover_alone(client, next_id++, hover_alone)) {
          state.SkipWithError("no hover answer");
          return;
        }
        const int id = next_id++;
        const std::string frame = large_frame(mode, round, text);
        const std::string behind = with_id("textDocument/hover", id, hover_params());
        e2e::TestClient::warm_output(frame);
        const auto start = std::chrono::steady_clock::now();
        client.send_raw(frame);
        write.push_back(ms_since(start));
        client.send_raw(behind);
        if (!collect(client, start, id, {}, false)) {
          state.SkipWithError("no hover answer");
          return;
        }
        through.push_back(ms_since(start));
        if (mode == 2 && !published_for(client, {kLarge}, std::chrono::seconds(60))) {
          state.SkipWithError("no diagnostics after the change");
          return;
        }
      }
      client.close_input();
      client.wait_exit(std::chrono::seconds(60));
    }
    const auto p90 = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v.empty() ? 0 : v[(v.size() * 9) / 10];
    };
    state.counters["write_ms"] = median(write);
    state.counters["write_p90_ms"] = p90(write);
    state.counters["through_ms"] = median(through);
    state.counters["through_p90_ms"] = p90(through);
    if (!hover_alone.empty())
      state.counters["hover_alone_ms"] = median(hover_alone);
  }
}
BENCHMARK(BM_LargeFrameReceipt)
    ->ArgName("reader") // 0 dd, 1 the server and an unknown method, 2 the server and a didChange
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The parse and lint of one manifest text of `range(0)` bytes, inline: below the pool's
// threshold this is what a job may hold the protocol thread for.
void BM_ParseAndLintInline(benchmark::State& state) {
  const std::string text =
      bench_inputs::kubernetes_manifests(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto snapshot = document_store::Snapshot::build("file:///bench/t.yaml", 1, text);
    auto found = lint::lint(snapshot->documents(), lint::LintOptions{});
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseAndLintInline)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20)
    ->Unit(benchmark::kMicrosecond);

// One empty job handed to the blocking pool and awaited from the io_context: the least a job
// pays for moving its work off the protocol thread.
void BM_PoolRoundTrip(benchmark::State& state) {
  asio::io_context io(1);
  asio::thread_pool pool;
  lsp::Runtime runtime(io, pool);
  for (auto _ : state) {
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          auto job = runtime.run_blocking([] { return 1; });
          int one = co_await std::move(job);
          benchmark::DoNotOptimize(one);
        },
        asio::detached);
    io.restart();
    io.run();
  }
  pool.join();
}
BENCHMARK(BM_PoolRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
