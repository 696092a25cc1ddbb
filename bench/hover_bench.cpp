// Hover latency on the 1 MiB Kubernetes-style manifest with a cached Deployment-like schema
// (descriptions, defaults, examples, items, allOf branches and a few hundred other properties,
// as the published Kubernetes schemas have): one hover per line of the text, each timed alone.
// Reports the median and the 95th percentile of one request (goal: p95 under 10 ms). The flow
// document, one root collection of many items, is the widest single walk.
#include "document_store/snapshot.hpp"
#include "hover/hover.hpp"
#include "inputs.hpp"
#include "lsp_types/position.hpp"
#include "schema/compile.hpp"
#include "json/parse.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// A property with the four keywords hover shows.
std::string documented(const std::string& type, const std::string& what) {
  // `type` and `what` go into the JSON unescaped, so neither may hold a quote or a backslash. The
  // examples mix strings, an object and numbers, so that more than plain strings has to be
  // rendered.
  return R"({"type": ")" + type + R"(", "description": "The )" + what +
         ". A longer explanation follows, as Kubernetes schemas have: it says what the field "
         "controls, which values make sense and what happens when it is left out.\", "
         R"("default": null, "examples": ["one", {"nested": [1, 2, 3]}, 3, 4]})";
}

// The JSON is joined from fragments whose braces are balanced by hand across the pieces. A slip
// makes the parse fail, and `run` then skips the benchmark with an error instead of measuring.
std::string kubernetes_like_schema() {
  std::string filler;
  // Each filler property starts with its comma, so the block can only follow an existing property.
  // It is spliced in three times, into the container, the metadata and the spec, which adds 1,200
  // properties in all.
  for (int i = 0; i < 400; ++i)
    filler += R"(, "field)" + std::to_string(i) + R"(": )" + documented("string", "filler");
  // Built first because it becomes the `items` of `containers` below. The `env` items split `name`
  // and `value` over two `allOf` branches, so the description of `value` is found only in the
  // second one.
  const std::string container =
      R"({"type": "object", "description": "A container.", "properties": {"name": )" +
      documented("string", "container name") + R"(, "image": )" + documented("string", "image") +
      R"(, "args": {"type": "array", "items": )" + documented("string", "argument") +
      R"(}, "ports": {"type": "array", "items": {"properties": {"containerPort": )" +
      documented("integer", "port") + R"(, "protocol": )" + documented("string", "protocol") +
      R"(}}}, "env": {"type": "array", "items": {"allOf": [{"properties": {"name": )" +
      documented("string", "variable") + R"(}}, {"properties": {"value": )" +
      documented("string", "value") + R"(}}]}}, "resources": {"properties": {"limits": )" +
      R"({"type": "object", "properties": {"cpu": )" + documented("string", "cpu") +
      R"(, "memory": )" + documented("string", "memory") + "}}}}" + filler + "}}";
  return R"({"type": "object", "properties": {"apiVersion": )" +
         documented("string", "API version") + R"(, "kind": )" + documented("string", "kind") +
         R"(, "metadata": {"type": "object", "properties": {"name": )" +
         documented("string", "name") + R"(, "namespace": )" + documented("string", "namespace") +
         R"(, "labels": {"type": "object", "description": "Labels."}, "annotations": {"type":)" +
         R"( "object", "description": "Annotations."})" + filler +
         R"(}}, "spec": {"type": "object", "properties": {"replicas": )" +
         documented("integer", "replica count") +
         R"(, "selector": {"properties": {"matchLabels": {"type": "object"}}}, "template": )" +
         R"({"properties": {"spec": {"properties": {"containers": {"type": "array", "items": )" +
         container + "}}}}}" + filler + "}}}}";
}

// Compiled on the first call and shared by both benchmarks. A failed parse is kept as null too,
// which `run` checks before it uses the pointer.
schema::SchemaPtr compiled_schema() {
  static const schema::SchemaPtr compiled = [] {
    auto value = json::parse(kubernetes_like_schema());
    return value ? schema::parse_schema_with_root(*value, *value, std::nullopt, nullptr, 0)
                 : nullptr;
  }();
  return compiled;
}

// One hover per line, on the line's first non-blank character plus two (a key or a value).
std::vector<lsp_types::Position> positions(const std::string& text) {
  std::vector<lsp_types::Position> out;
  std::uint32_t line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    // On a blank line the search stops at the newline, and it gives npos when only spaces remain
    // up to the end of the text; the `min` below brings that back to `end`. A line indented by
    // four spaces gets column 6, an empty one column 2, past its end. Indentation is one byte per
    // space, so bytes serve as columns.
    const std::size_t first = text.find_first_not_of(' ', start);
    const std::uint32_t column = static_cast<std::uint32_t>(std::min(first, end) - start) + 2;
    out.push_back({line, column});
    ++line;
    // Steps over the newline. A text ending in one yields no extra empty line, and after a last
    // line without one `start` passes the size, which ends the loop.
    start = end + 1;
  }
  return out;
}

// One iteration hovers over every line, so the time the library reports is that of the whole
// sweep; the cost of a single request is in the counters.
void run(benchmark::State& state, const std::string& text) {
  const auto snapshot = document_store::Snapshot::build("file:///bench.yaml", 1, text);
  const auto schema = compiled_schema();
  if (!schema || snapshot->documents().empty()) {
    state.SkipWithError("schema or text did not load");
    return;
  }
  const auto where = positions(text);
  std::vector<double> micros;
  micros.reserve(where.size());
  std::size_t answered = 0;
  std::size_t with_section = 0;
  for (auto _ : state) {
    // Cleared for each sweep, so the counters describe the last one. The capacity stays, and no
    // later sweep allocates for it.
    micros.clear();
    answered = with_section = 0;
    for (const auto& position : where) {
      const auto begin = std::chrono::steady_clock::now();
      auto answer =
          hover::hover_at(snapshot->documents(),
                          lsp_types::offset_of(snapshot->line_index(), position), schema.get());
      const auto end = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(answer);
      micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
      if (answer) {
        ++answered;
        // The comparison adds one when the answer holds a description heading, which shows how
        // many hovers got as far as the schema's text.
        with_section += answer->markdown.find("**Description:**") != std::string::npos;
      }
    }
  }
  // Sorted after the loop, outside the timing. With 1,000 lines the median is element 500 and the
  // 95th percentile element 950, which leaves 49 slower requests above it.
  std::sort(micros.begin(), micros.end());
  state.counters["hovers"] = static_cast<double>(micros.size());
  state.counters["answered"] = static_cast<double>(answered);
  state.counters["with_schema"] = static_cast<double>(with_section);
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p95_us"] = micros[(micros.size() * 95) / 100];
  state.counters["max_us"] = micros.back();
}

void BM_HoverManifest1MiB(benchmark::State& state) {
  static const std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  run(state, text);
}
BENCHMARK(BM_HoverManifest1MiB)->Unit(benchmark::kMillisecond);

void BM_HoverFlowDocument1MiB(benchmark::State& state) {
  static const std::string text = bench_inputs::flow_document(1 << 20);
  run(state, text);
}
BENCHMARK(BM_HoverFlowDocument1MiB)->Unit(benchmark::kMillisecond);

} // namespace
