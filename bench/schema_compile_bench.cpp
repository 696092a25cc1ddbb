// Schema compilation: a schema shaped like the draft-07 meta-schema (its root referred to as "#"
// from fifteen places, which unrolled without sharing would hold more than 10^12 records) and
// a generated 1 MB schema of ~300 definitions with ~900 local references, in circles or not,
// and a Kubernetes-like schema (long chains of definitions and the recursive schema-properties
// definition of custom resources).
// Counters: distinct records built, and the peak resident memory of the process.
#include "schema/compile.hpp"
#include "schema/testing/meta_schema_shape.hpp"
#include "json/parse.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using schema::JsonSchema;

std::size_t distinct_records(const JsonSchema& root) {
  std::unordered_set<const JsonSchema*> seen{&root};
  std::vector<const JsonSchema*> pending{&root};
  auto visit = [&](const schema::SchemaPtr& p) {
    if (p && seen.insert(p.get()).second)
      pending.push_back(p.get());
  };
  while (!pending.empty()) {
    const JsonSchema* s = pending.back();
    pending.pop_back();
    for (const auto* l : {&s->prefix_items, &s->all_of, &s->any_of, &s->one_of})
      if (*l)
        for (const auto& p : **l)
          visit(p);
    for (const auto* m : {&s->properties, &s->dependent_schemas, &s->definitions})
      if (*m)
        for (const auto& [k, p] : **m)
          visit(p);
    if (s->pattern_properties)
      for (const auto& [k, p] : *s->pattern_properties)
        visit(p);
    for (const auto* a :
         {&s->additional_properties, &s->additional_items, &s->unevaluated_properties})
      if (*a && !(*a)->is_denied())
        visit(std::get<1>((*a)->value).schema);
    for (const auto* p :
         {&s->content_schema, &s->items, &s->contains, &s->property_names, &s->not_schema,
          &s->if_schema, &s->then_schema, &s->else_schema, &s->unevaluated_items})
      visit(*p);
  }
  return seen.size();
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// ~300 definitions of ~3.4 KB each; every one refers to two others and the root to all of them.
// Cyclic: the references run in circles (each definition is one record that the circle links
// back to; unrolled by depth this was the worst case). Acyclic: definitions form chains
// of five, each referring to the next ones of its chain, as most real schemas do.
std::string generated_schema(std::size_t definitions, bool cyclic) {
  std::string text = R"({"$schema":"http://json-schema.org/draft-07/schema#","type":"object",)"
                     R"("properties":{)";
  for (std::size_t i = 0; i < definitions; ++i) {
    text += (i ? "," : "") + ("\"p" + std::to_string(i) + R"(":{"$ref":"#/definitions/d)" +
                              std::to_string(i) + "\"}");
  }
  text += R"(},"definitions":{)";
  for (std::size_t i = 0; i < definitions; ++i) {
    const std::string d = std::to_string(i);
    text += (i ? "," : "") + ("\"d" + d + R"(":{"type":"object","title":"Definition )" + d +
                              R"(","required":["f0","f1"],"additionalProperties":false,)"
                              R"("properties":{)");
    for (int f = 0; f < 20; ++f) {
      text += "\"f" + std::to_string(f) + R"(":{"type":"string","description":"Field )" +
              std::to_string(f) +
              R"( of a generated definition, long enough to look like real documentation text.",)"
              R"("enum":["alpha","beta","gamma"],"default":"alpha"},)";
    }
    const std::size_t chain_end = i - i % 5 + 4;
    const std::size_t child = cyclic ? (i * 7 + 1) % definitions : std::min(i + 1, chain_end);
    const std::size_t item = cyclic ? (i * 13 + 5) % definitions : std::min(i + 2, chain_end);
    // the last definition of an acyclic chain refers to nothing
    auto ref = [&](std::size_t target) {
      return !cyclic && target == i
                 ? std::string(R"({"type":"object"})")
                 : R"({"$ref":"#/definitions/d)" + std::to_string(target) + "\"}";
    };
    text += R"("child":)" + ref(child) + R"(,"list":{"type":"array","items":)" + ref(item) + "}}}";
  }
  text += "}}";
  return text;
}

// Shaped like the published Kubernetes schemas: 700 definitions whose properties refer to
// definitions further down (chains of ten and more references, as Deployment -> PodSpec ->
// Container -> Probe -> ...), string maps, int-or-string values, descriptions on every field,
// and one definition that refers to itself from a dozen places, as the custom resource
// definition's schema-properties record does. The root is one of 100 top-level kinds.
std::string kubernetes_like_schema() {
  constexpr std::size_t kinds = 700;
  auto name = [](std::size_t i) {
    return "io.k8s.api.group" + std::to_string(i % 37) + ".v1.Kind" + std::to_string(i);
  };
  auto ref = [](const std::string& target) {
    return R"({"$ref":"#/definitions/)" + target + "\"}";
  };
  auto field = [](const std::string& type, std::size_t n) {
    return R"({"type":")" + type + R"(","description":"Field )" + std::to_string(n) +
           R"( of this kind. It says what the field controls, which values make sense and what )"
           R"(happens when it is left out. More info: https://kubernetes.example/docs/field"})";
  };
  std::string text = R"({"oneOf":[)";
  for (std::size_t i = 0; i < kinds; i += 7)
    text += (i ? "," : "") + ref(name(i));
  text += R"(],"definitions":{)";
  const std::string props = "io.k8s.apiextensions.v1.JSONSchemaProps";
  text += "\"" + props + R"(":{"type":"object","description":"A schema.","properties":{)" +
          R"("properties":{"type":"object","additionalProperties":)" + ref(props) + "}," +
          R"("patternProperties":{"type":"object","additionalProperties":)" + ref(props) + "}," +
          R"("definitions":{"type":"object","additionalProperties":)" + ref(props) + "}," +
          R"("dependencies":{"type":"object","additionalProperties":{"anyOf":[)" + ref(props) +
          R"(,{"type":"array","items":{"type":"string"}}]}},)" + R"("items":{"anyOf":[)" +
          ref(props) + R"(,{"type":"array","items":)" + ref(props) + "}]}," +
          R"("additionalProperties":{"anyOf":[)" + ref(props) + R"(,{"type":"boolean"}]},)" +
          R"("allOf":{"type":"array","items":)" + ref(props) + "}," +
          R"("anyOf":{"type":"array","items":)" + ref(props) + "}," +
          R"("oneOf":{"type":"array","items":)" + ref(props) + "}," + R"("not":)" + ref(props) +
          "," + R"("description":)" + field("string", 0) + "," + R"("type":)" + field("string", 1) +
          "," + R"("required":{"type":"array","items":{"type":"string"}})" + "}}";
  for (std::size_t i = 0; i < kinds; ++i) {
    text += ",\"" + name(i) + R"(":{"type":"object","description":"Kind )" + std::to_string(i) +
            R"(.","required":["name"],"properties":{"apiVersion":)" + field("string", 1) +
            R"(,"kind":)" + field("string", 2) + R"(,"name":)" + field("string", 3) +
            R"(,"replicas":{"type":"integer","format":"int32","description":"Replicas."},)" +
            R"("labels":{"type":"object","additionalProperties":{"type":"string"}},)" +
            R"("port":{"anyOf":[{"type":"integer"},{"type":"string"}],)" +
            R"("x-kubernetes-int-or-string":true},)";
    for (std::size_t f = 4; f < 10; ++f)
      text += "\"field" + std::to_string(f) + "\":" + field(f % 2 ? "string" : "boolean", f) + ",";
    // references further down the list: chains of ten and more definitions
    text += R"("spec":)" + ref(name(std::min(i + 1, kinds - 1))) +
            R"(,"items":{"type":"array","items":)" + ref(name(std::min(i + 3, kinds - 1))) +
            R"(},"template":)" + ref(name(std::min(i + 10, kinds - 1)));
    if (i % 50 == 0)
      text += R"(,"validation":{"properties":{"openAPIV3Schema":)" + ref(props) + "}}";
    text += "}}";
  }
  return text + "}}";
}

void run(benchmark::State& state, const std::string& text) {
  const auto parsed = json::parse(text);
  if (!parsed)
    return state.SkipWithError(parsed.error().message.c_str());
  std::size_t records = 0;
  for (auto _ : state) {
    auto compiled = schema::parse_schema_with_root(*parsed, *parsed, std::nullopt, nullptr, 0);
    state.PauseTiming();
    records = compiled ? distinct_records(*compiled) : 0;
    compiled.reset(); // freed outside the timed region, like a cache entry dropped later
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_SchemaCompile_MetaSchemaShape(benchmark::State& state) {
  run(state, std::string(schema::testing::meta_schema_shape));
}

void BM_SchemaCompile_Generated1MB_Cyclic(benchmark::State& state) {
  run(state, generated_schema(300, true));
}

void BM_SchemaCompile_Generated1MB_Acyclic(benchmark::State& state) {
  run(state, generated_schema(300, false));
}

void BM_SchemaCompile_KubernetesLike(benchmark::State& state) {
  run(state, kubernetes_like_schema());
}

BENCHMARK(BM_SchemaCompile_MetaSchemaShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchemaCompile_Generated1MB_Cyclic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchemaCompile_Generated1MB_Acyclic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchemaCompile_KubernetesLike)->Unit(benchmark::kMillisecond);

} // namespace
