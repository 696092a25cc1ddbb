// Throughput of `parse_events` beside libyaml's event loop on the same inputs: Kubernetes-style
// block manifests, a JSON-like flow document and a comment-heavy file, written by
// generate_inputs.py into the build folder before this binary is built. Both sides read every
// event and nothing more (no tree), so bytes/s compare the two event streams directly.
#include "event_iter/parse_events.hpp"

#include <benchmark/benchmark.h>

#include "inputs.hpp"
#include <yaml.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

// The input `name`; "flow_document_one_line.yaml" is the flow document with its line breaks
// made spaces: one line of 4 MiB, as minified JSON is written.
const std::string& input(const std::string& name) {
  static const std::string one_line = [] {
    std::string text = bench_inputs::generated_file("flow_document.yaml");
    if (!text.empty()) {
      std::replace(text.begin(), text.end() - 1, '\n', ' ');
    }
    return text;
  }();
  if (name == "flow_document_one_line.yaml")
    return one_line;
  return bench_inputs::generated_file(name);
}

void BM_ParseEvents(benchmark::State& state, const std::string& name) {
  const std::string& text = input(name);
  if (text.empty())
    return state.SkipWithError("input missing: run bench/generate_inputs.py");
  std::size_t events = 0;
  for (auto _ : state) {
    events = 0;
    yaml_parser::EventIter it = yaml_parser::parse_events(text);
    while (auto item = it.next()) {
      if (std::holds_alternative<yaml_parser::Error>(*item)) {
        state.SkipWithError(std::get<yaml_parser::Error>(*item).message.c_str());
        break;
      }
      ++events;
      benchmark::DoNotOptimize(*item);
    }
  }
  state.counters["events"] = static_cast<double>(events);
  // The most events that waited in the queue at once, from one more pass outside the timing: a
  // large flow collection must not wait whole.
  std::size_t most_queued = 0;
  yaml_parser::EventIter it = yaml_parser::parse_events(text);
  while (auto item = it.next())
    most_queued = std::max(most_queued, it.queue.size());
  state.counters["most_queued"] = static_cast<double>(most_queued);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Libyaml(benchmark::State& state, const std::string& name) {
  const std::string& text = input(name);
  if (text.empty())
    return state.SkipWithError("input missing: run bench/generate_inputs.py");
  std::size_t events = 0;
  for (auto _ : state) {
    events = 0;
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser))
      return state.SkipWithError("libyaml: out of memory");
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    for (bool done = false; !done;) {
      yaml_event_t event;
      if (!yaml_parser_parse(&parser, &event)) {
        state.SkipWithError("libyaml: parse error");
        break;
      }
      done = event.type == YAML_STREAM_END_EVENT;
      ++events;
      benchmark::DoNotOptimize(event);
      yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
  }
  state.counters["events"] = static_cast<double>(events);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// One pair per input, ours first, so the report reads as side-by-side rows. The manifests are
// also measured cut to 1 MiB and repeated to 10 MiB: a text that fits the caches and one that
// does not; the flow document also as one line.
[[maybe_unused]] const bool registered = [] {
  for (const char* name :
       {"kubernetes_manifests", "kubernetes_manifests_1mib", "kubernetes_manifests_10mib",
        "flow_document", "flow_document_one_line", "comment_heavy"}) {
    const std::string file = std::string(name) + ".yaml";
    benchmark::RegisterBenchmark((std::string("BM_ParseEvents/") + name).c_str(), BM_ParseEvents,
                                 file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_Libyaml/") + name).c_str(), BM_Libyaml, file)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

} // namespace
