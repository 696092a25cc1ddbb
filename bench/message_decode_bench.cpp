// Decoding a full-text didChange: the framing of its bytes as they arrive in 64 KiB reads, and
// the JSON-RPC decode of the body, for texts of 1, 10 and 50 MiB. Bytes per second should stay
// flat across the sizes: the long "text" string is the whole cost and must be read at memory
// speed.
#include "inputs.hpp"
#include "lsp/framing.hpp"
#include "lsp/jsonrpc.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// A didChange body carrying the whole manifest text; its quotes and line breaks are escaped.
std::string did_change_body(std::size_t bytes) {
  const nlohmann::json message = {
      {"jsonrpc", "2.0"},
      {"method", "textDocument/didChange"},
      {"params",
       {{"textDocument", {{"uri", "file:///bench/manifests.yaml"}, {"version", 2}}},
        {"contentChanges", {{{"text", bench_inputs::kubernetes_manifests(bytes)}}}}}}};
  return message.dump();
}

void BM_DecodeDidChange(benchmark::State& state) {
  const std::string body = did_change_body(static_cast<std::size_t>(state.range(0)) << 20);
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
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond);

void BM_FrameAndDecodeDidChange(benchmark::State& state) {
  const std::string body = did_change_body(static_cast<std::size_t>(state.range(0)) << 20);
  const std::string stream = lsp::frame_header(body.size()) + body;
  constexpr std::size_t read_size = 64 * 1024;
  for (auto _ : state) {
    lsp::FrameDecoder decoder;
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < stream.size(); at += read_size)
      decoder.feed(std::string_view(stream).substr(at, read_size), frames);
    if (frames.size() != 1) {
      state.SkipWithError("not one frame");
      return;
    }
    auto message = lsp::jsonrpc::decode(std::move(frames.front()));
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

} // namespace
