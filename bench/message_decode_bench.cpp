// Decoding a full-text didChange: the framing of its bytes as they arrive in 64 KiB reads, and
// the JSON-RPC decode of the body, for texts of 1, 10 and 50 MiB. Bytes per second should stay
// flat across the sizes: the long "text" string is the whole cost and must be read at memory
// speed. Two texts: manifests (an escape every few dozen bytes) and distinct keys with small
// flow collections (an escaped line break or quote every ten bytes or so).
#include "inputs.hpp"
#include "lsp/body_reader.hpp"
#include "lsp/framing.hpp"
#include "lsp/jsonrpc.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A didChange body carrying the whole text; its quotes and line breaks are escaped.
std::string did_change_body(std::string text) {
  const nlohmann::json message = {
      {"jsonrpc", "2.0"},
      {"method", "textDocument/didChange"},
      {"params",
       {{"textDocument", {{"uri", "file:///bench/manifests.yaml"}, {"version", 2}}},
        {"contentChanges", {{{"text", std::move(text)}}}}}}};
  return message.dump();
}

std::string did_change_body(std::size_t bytes) {
  return did_change_body(bench_inputs::kubernetes_manifests(bytes));
}

// About `bytes` of distinct keys (48 bytes a key).
std::string distinct_keys_body(std::size_t bytes) {
  return did_change_body(bench_inputs::distinct_keys(static_cast<int>(bytes / 48)));
}

// range(0): MiB; range(1): 0 manifests, 1 distinct keys.
void BM_DecodeDidChange(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string body = state.range(1) == 0 ? did_change_body(bytes) : distinct_keys_body(bytes);
  for (auto _ : state) {
    // The decode consumes its body, as the server's does; the copy is not what is measured.
    state.PauseTiming();
    std::string consumed = body;
    state.ResumeTiming();
    auto message = lsp::jsonrpc::decode(std::move(consumed));
    if (!std::holds_alternative<lsp::jsonrpc::Notification>(message)) {
      state.SkipWithError("not decoded as a notification");
      return;
    }
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeDidChange)
    ->ArgNames({"MiB", "keys"})
    ->ArgsProduct({{1, 10, 50}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// As the server's reader: the body decoded beside the reading while its pieces arrive, then the
// message finished.
void BM_FrameAndDecodeDidChange(benchmark::State& state) {
  const std::string body = did_change_body(static_cast<std::size_t>(state.range(0)) << 20);
  const std::string stream = lsp::frame_header(body.size()) + body;
  constexpr std::size_t read_size = 64 * 1024;
  for (auto _ : state) {
    lsp::BodyReader decoder;
    std::vector<lsp::Body> frames;
    for (std::size_t at = 0; at < stream.size(); at += read_size)
      decoder.feed(std::string_view(stream).substr(at, read_size), frames);
    if (frames.size() != 1) {
      state.SkipWithError("not one frame");
      return;
    }
    auto message =
        lsp::jsonrpc::decode(std::move(frames.front().bytes), std::move(frames.front().begun));
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_FrameAndDecodeDidChange)
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

// A 4 MiB didChange frame written at once into a pipe as wide as the server makes its stdin,
// read on another thread in 64 KiB reads as the server's reader does: 0 only drains the pipe
// (its own speed, what `dd` does), 1 frames the bytes into the body, 2 also decodes the body as
// the server's reader does, beside the reading on a thread of its own as its pieces arrive, then
// finishes the message and drops it; 3 decodes the whole body only after its last byte, as a
// small body is decoded. Timed from the start of the writing until the reader is through, so 1
// and 2 show what the server's receipt adds to the pipe; the counters split the time (means, in
// ms): the writing, the reading until the body is complete (for 2, with the wait for the pass
// beside), the decode left after it, the message's freeing. range(1): 0 manifests, 1 distinct
// keys.
void BM_PipeFrameReceipt(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const std::size_t bytes = std::size_t{4} << 20;
  const std::string body = state.range(1) == 0 ? did_change_body(bytes) : distinct_keys_body(bytes);
  const std::string stream = lsp::frame_header(body.size()) + body;
  int fds[2];
  if (::pipe(fds) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  (void)::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  double write_ms = 0;
  double read_ms = 0;
  double decode_ms = 0;
  double free_ms = 0;
  for (auto _ : state) {
    Clock::time_point read_done;
    Clock::time_point decoded;
    Clock::time_point through;
    std::thread reader([&] {
      std::vector<char> buffer(64 * 1024);
      lsp::FrameDecoder framing;
      std::vector<std::string> framed;
      lsp::BodyReader decoder;
      std::vector<lsp::Body> frames;
      for (std::size_t left = stream.size(); left > 0;) {
        const ssize_t n = ::read(fds[0], buffer.data(), buffer.size());
        if (n <= 0)
          break;
        left -= static_cast<std::size_t>(n);
        const std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
        if (mode == 1 || mode == 3)
          framing.feed(piece, framed);
        else if (mode == 2)
          decoder.feed(piece, frames);
      }
      read_done = decoded = Clock::now();
      if (mode == 2 && !frames.empty()) {
        auto message = std::make_unique<lsp::jsonrpc::Message>(
            lsp::jsonrpc::decode(std::move(frames[0].bytes), std::move(frames[0].begun)));
        decoded = Clock::now();
        message.reset();
      }
      if (mode == 3 && !framed.empty()) {
        auto message =
            std::make_unique<lsp::jsonrpc::Message>(lsp::jsonrpc::decode(std::move(framed[0])));
        decoded = Clock::now();
        message.reset();
      }
      through = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the reader waits in read()
    const auto start = Clock::now();
    for (std::size_t done = 0; done < stream.size();) {
      const ssize_t n = ::write(fds[1], stream.data() + done, stream.size() - done);
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    write_ms += ms(start, Clock::now());
    reader.join();
    state.SetIterationTime(std::chrono::duration<double>(through - start).count());
    read_ms += ms(start, read_done);
    decode_ms += ms(read_done, decoded);
    free_ms += ms(decoded, through);
  }
  ::close(fds[0]);
  ::close(fds[1]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["write_ms"] = write_ms / rounds;
  state.counters["read_ms"] = read_ms / rounds;
  state.counters["decode_ms"] = decode_ms / rounds;
  state.counters["free_ms"] = free_ms / rounds;
}
BENCHMARK(BM_PipeFrameReceipt)
    ->ArgNames({"reader", "keys"}) // reader: 0 drain only, 1 framing, 2 framing and decode,
                                   // 3 framing, then the decode of the whole body
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
