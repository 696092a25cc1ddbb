// Completion on the 1 MiB Kubernetes-style manifest with a Kubernetes-like schema compiled in
// memory (as the cache holds it): one request per iteration, at positions spread over the whole
// text, so that late documents (every earlier one is passed over first) count as much as early
// ones, and on blank lines at several columns. Besides the mean, the counters report the median and
// the 95th percentile of one request.
#include "completion/complete.hpp"
#include "document_store/snapshot.hpp"
#include "lsp_types/position.hpp"
#include "schema/compile.hpp"
#include "json/parse.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "inputs.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A Deployment schema in the shape of the Kubernetes ones: shared definitions behind "$ref",
// long property lists, enums, an allOf, and a few hundred properties that no document uses.
std::string kubernetes_like_schema() {
  std::string extra;
  for (int i = 0; i < 300; ++i)
    extra += ",\"extraField" + std::to_string(i) +
             "\": {\"type\": \"string\", \"description\": \"An unused field number " +
             std::to_string(i) + ".\"}";
  return R"({
  "definitions": {
    "ObjectMeta": {"type": "object", "properties": {
      "name": {"type": "string"}, "namespace": {"type": "string"},
      "labels": {"type": "object", "additionalProperties": {"type": "string"}},
      "annotations": {"type": "object", "additionalProperties": {"type": "string"}},
      "generateName": {"type": "string"}, "uid": {"type": "string"}}},
    "ContainerPort": {"type": "object", "required": ["containerPort"], "properties": {
      "containerPort": {"type": "integer"}, "hostPort": {"type": "integer"},
      "name": {"type": "string"},
      "protocol": {"type": "string", "enum": ["TCP", "UDP", "SCTP"]}}},
    "EnvVar": {"type": "object", "required": ["name"], "properties": {
      "name": {"type": "string"}, "value": {"type": "string"},
      "valueFrom": {"type": "object"}}},
    "Container": {"type": "object", "required": ["name", "image"], "properties": {
      "name": {"type": "string"}, "image": {"type": "string"},
      "imagePullPolicy": {"type": "string", "enum": ["Always", "IfNotPresent", "Never"]},
      "args": {"type": "array", "items": {"type": "string"}},
      "command": {"type": "array", "items": {"type": "string"}},
      "ports": {"type": "array", "items": {"$ref": "#/definitions/ContainerPort"}},
      "env": {"type": "array", "items": {"$ref": "#/definitions/EnvVar"}},
      "resources": {"type": "object", "properties": {
        "limits": {"type": "object"}, "requests": {"type": "object"}}},
      "stdin": {"type": "boolean"}, "tty": {"type": "boolean"})" +
         extra + R"(}},
    "PodSpec": {"type": "object", "required": ["containers"], "properties": {
      "containers": {"type": "array", "items": {"$ref": "#/definitions/Container"}},
      "initContainers": {"type": "array", "items": {"$ref": "#/definitions/Container"}},
      "restartPolicy": {"type": "string", "enum": ["Always", "OnFailure", "Never"]},
      "hostNetwork": {"type": "boolean"}, "serviceAccountName": {"type": "string"})" +
         extra + R"(}}
  },
  "type": "object",
  "required": ["apiVersion", "kind", "metadata", "spec"],
  "properties": {
    "apiVersion": {"type": "string"},
    "kind": {"type": "string", "enum": ["Deployment"]},
    "metadata": {"$ref": "#/definitions/ObjectMeta"},
    "spec": {"allOf": [{"type": "object", "required": ["selector", "template"], "properties": {
      "replicas": {"type": "integer"}, "paused": {"type": "boolean"},
      "selector": {"type": "object", "properties": {
        "matchLabels": {"type": "object"}, "matchExpressions": {"type": "array"}}},
      "template": {"type": "object", "properties": {
        "metadata": {"$ref": "#/definitions/ObjectMeta"},
        "spec": {"$ref": "#/definitions/PodSpec"}}},
      "strategy": {"type": "object", "properties": {
        "type": {"type": "string", "enum": ["Recreate", "RollingUpdate"]}}}}}]}
  }
})";
}

struct Fixture {
  document_store::SharedSnapshot snapshot;
  schema::SchemaPtr schema;
  std::vector<std::uint32_t> offsets;
};

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture out;
    out.snapshot = document_store::Snapshot::build("file:///bench.yaml", 1,
                                                   bench_inputs::kubernetes_manifests(1 << 20),
                                                   yaml_parser::ColumnUnit::Utf16CodeUnits);
    const auto json_schema = json::parse(kubernetes_like_schema());
    if (json_schema)
      out.schema =
          schema::parse_schema_with_root(*json_schema, *json_schema, std::nullopt, nullptr, 0);
    // 1000 lines spread evenly; on each, the end of its content (the end of a word being typed)
    // and the middle of its text.
    const auto& index = out.snapshot->line_index();
    const std::uint32_t lines = index.line_count();
    for (std::uint32_t i = 0; i < 1000; ++i) {
      const std::uint32_t line = static_cast<std::uint32_t>(std::uint64_t(i) * lines / 1000);
      const auto begin = index.line_start(line);
      const auto end = index.line_end(line);
      out.offsets.push_back(end);
      out.offsets.push_back(begin + (end - begin) / 2);
    }
    return out;
  }();
  return f;
}

// The same manifest with a line of six spaces after each of 1000 lines spread evenly, and the
// cursor at columns 0, 2, 4 and 6 of each: where the column decides the place (some of these
// lines fall inside folded scalars, where the scalar's text holds them).
const Fixture& blank_lines_fixture() {
  static const Fixture f = [] {
    Fixture out;
    out.schema = fixture().schema;
    const std::string manifest = bench_inputs::kubernetes_manifests(1 << 20);
    const auto line_count =
        static_cast<std::uint32_t>(std::count(manifest.begin(), manifest.end(), '\n') + 1);
    std::string text;
    text.reserve(manifest.size() + 8 * 1000);
    std::vector<std::uint32_t> blank_starts;
    std::uint32_t line = 0;
    std::uint32_t next_pick = 0;
    std::size_t at = 0;
    while (at < manifest.size()) {
      const auto end = manifest.find('\n', at);
      const auto stop = end == std::string::npos ? manifest.size() : end + 1;
      text.append(manifest, at, stop - at);
      at = stop;
      if (next_pick < 1000 &&
          line == static_cast<std::uint32_t>(std::uint64_t(next_pick) * line_count / 1000)) {
        blank_starts.push_back(static_cast<std::uint32_t>(text.size()));
        text += "      \n";
        ++next_pick;
      }
      ++line;
    }
    out.snapshot = document_store::Snapshot::build("file:///bench.yaml", 1, std::move(text),
                                                   yaml_parser::ColumnUnit::Utf16CodeUnits);
    for (const auto start : blank_starts)
      for (const std::uint32_t column : {0u, 2u, 4u, 6u})
        out.offsets.push_back(start + column);
    return out;
  }();
  return f;
}

void report_percentiles(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty())
    return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  state.counters["max_ms"] = ms.back();
}

void run(benchmark::State& state, const Fixture& f, const schema::JsonSchema* schema) {
  if (!f.schema) {
    state.SkipWithError("the schema did not compile");
    return;
  }
  if (f.snapshot->documents().empty()) {
    state.SkipWithError("the manifest did not load");
    return;
  }
  const auto& index = f.snapshot->line_index();
  std::vector<double> ms;
  std::size_t next = 0;
  std::size_t answered = 0;
  for (auto _ : state) {
    const auto offset = f.offsets[next++ % f.offsets.size()];
    const auto start = std::chrono::steady_clock::now();
    // The handler's work: the editor position back to an offset, then the query.
    const auto at = lsp_types::offset_of(index, lsp_types::position_at(index, offset));
    auto items = completion::complete_at(f.snapshot->documents(), index, at, schema);
    benchmark::DoNotOptimize(items);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    answered += items.empty() ? 0 : 1;
  }
  report_percentiles(state, ms);
  state.counters["answered"] = static_cast<double>(answered) / static_cast<double>(ms.size());
}

void BM_CompletionManifest1MiBWithSchema(benchmark::State& state) {
  run(state, fixture(), fixture().schema.get());
}
BENCHMARK(BM_CompletionManifest1MiBWithSchema)->Unit(benchmark::kMicrosecond)->Iterations(4000);

void BM_CompletionManifest1MiBWithoutSchema(benchmark::State& state) {
  run(state, fixture(), nullptr);
}
BENCHMARK(BM_CompletionManifest1MiBWithoutSchema)->Unit(benchmark::kMicrosecond)->Iterations(4000);

void BM_CompletionManifest1MiBBlankLinesWithSchema(benchmark::State& state) {
  run(state, blank_lines_fixture(), blank_lines_fixture().schema.get());
}
BENCHMARK(BM_CompletionManifest1MiBBlankLinesWithSchema)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(4000);

// On a key in the middle of the root mapping of the 8 MB text of 200,000 distinct keys, and on
// the value of its "v" (whose values elsewhere are all distinct): the document's candidates are
// as many as the text's keys, an answer shows at most 100.
void BM_CompletionDistinctKeys8MB(benchmark::State& state) {
  static const auto snapshot = document_store::Snapshot::build("file:///bench/keys.yaml", 1,
                                                               bench_inputs::distinct_keys(200000));
  if (snapshot->documents().empty())
    return state.SkipWithError("the input did not load");
  const auto& index = snapshot->line_index();
  const std::uint32_t line = 3 * 100000 + (state.range(0) == 0 ? 0 : 2);
  const std::uint32_t character = state.range(0) == 0 ? 3 : 6;
  const auto at = lsp_types::offset_of(index, {line, character});
  std::size_t items = 0;
  for (auto _ : state) {
    auto answer = completion::complete_at(snapshot->documents(), index, at, nullptr);
    items = answer.size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_CompletionDistinctKeys8MB)
    ->ArgName("on_value")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
