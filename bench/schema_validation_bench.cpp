// Schema validation throughput: the 1 MiB Kubernetes-style manifest corpus of the parse
// benchmark, validated document by document against a Deployment-like schema (patterns, enums,
// nested objects, arrays of objects, additionalProperties false), next to the time to load the
// same text. Goal: validation faster than the load it follows. Counter `diagnostics` must read 0
// (every generated manifest is valid), so the figure is the cost of checking, not of reporting.
#include "inputs.hpp"
#include "schema/compile.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/loader.hpp"
#include "json/parse.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kDeploymentSchema = R"json({
  "type": "object",
  "required": ["apiVersion", "kind", "metadata", "spec"],
  "additionalProperties": false,
  "properties": {
    "apiVersion": {"type": "string", "pattern": "^([a-z0-9.-]+/)?v[0-9]+((alpha|beta)[0-9]+)?$"},
    "kind": {"enum": ["Deployment", "StatefulSet", "DaemonSet", "ReplicaSet"]},
    "metadata": {
      "type": "object",
      "required": ["name"],
      "properties": {
        "name": {"type": "string", "maxLength": 253,
                 "pattern": "^[a-z0-9]([-a-z0-9]*[a-z0-9])?(\\.[a-z0-9]([-a-z0-9]*[a-z0-9])?)*$"},
        "namespace": {"type": "string", "pattern": "^[a-z0-9]([-a-z0-9]*[a-z0-9])?$"},
        "labels": {
          "type": "object",
          "propertyNames": {"pattern": "^([a-z0-9.-]+/)?[A-Za-z0-9]([-A-Za-z0-9_.]*[A-Za-z0-9])?$"},
          "additionalProperties": {"type": "string", "maxLength": 63}
        },
        "annotations": {"type": "object", "additionalProperties": {"type": "string"}}
      }
    },
    "spec": {
      "type": "object",
      "required": ["selector", "template"],
      "properties": {
        "replicas": {"type": "integer", "minimum": 0, "maximum": 1000},
        "selector": {
          "type": "object",
          "properties": {
            "matchLabels": {"type": "object", "additionalProperties": {"type": "string"}}
          }
        },
        "template": {
          "type": "object",
          "properties": {
            "spec": {
              "type": "object",
              "required": ["containers"],
              "properties": {
                "containers": {
                  "type": "array",
                  "minItems": 1,
                  "items": {
                    "type": "object",
                    "required": ["name", "image"],
                    "additionalProperties": false,
                    "properties": {
                      "name": {"type": "string", "pattern": "^[a-z0-9]([-a-z0-9]*[a-z0-9])?$"},
                      "image": {"type": "string", "minLength": 1, "pattern": "^[^\\s]+$"},
                      "args": {"type": "array", "items": {"type": "string"}},
                      "ports": {
                        "type": "array",
                        "items": {
                          "type": "object",
                          "required": ["containerPort"],
                          "properties": {
                            "containerPort": {"type": "integer", "minimum": 1, "maximum": 65535},
                            "protocol": {"enum": ["TCP", "UDP", "SCTP"]}
                          }
                        }
                      },
                      "env": {
                        "type": "array",
                        "items": {
                          "type": "object",
                          "required": ["name"],
                          "properties": {
                            "name": {"type": "string", "pattern": "^[A-Za-z_][A-Za-z0-9_]*$"},
                            "value": {"type": "string"}
                          }
                        }
                      },
                      "resources": {
                        "type": "object",
                        "properties": {
                          "limits": {
                            "type": "object",
                            "properties": {
                              "cpu": {"type": ["string", "integer"], "pattern": "^[0-9]+m?$"},
                              "memory": {"type": ["string", "integer"],
                                         "pattern": "^[0-9]+(Ki|Mi|Gi)?$"}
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
        }
      }
    }
  }
})json";

schema::SchemaPtr deployment_schema() {
  auto parsed = json::parse(kDeploymentSchema);
  if (!parsed)
    std::abort();
  auto compiled = schema::parse_schema_with_root(*parsed, *parsed, std::nullopt, nullptr, 0);
  if (!compiled)
    std::abort();
  return compiled;
}

const std::string& manifest_text() {
  static const std::string text = bench_inputs::kubernetes_manifests(1 << 20);
  return text;
}

// The load this validation follows in the server, on the same text, for the side-by-side figure.
void BM_SchemaValidationLoadOnly(benchmark::State& state) {
  const std::string& text = manifest_text();
  for (auto _ : state) {
    auto loaded = yaml_parser::loader::load(text);
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SchemaValidationLoadOnly)->Unit(benchmark::kMillisecond);

// Validation alone: the text is loaded once outside the timed loop; each iteration validates
// every document into a fresh list, as the server does once per edit.
// Validates every document of `documents` once per iteration; the diagnostics of the last.
std::size_t validate_each_iteration(benchmark::State& state,
                                    const std::vector<yaml_parser::Document>& documents,
                                    const schema::JsonSchema& schema) {
  std::size_t count = 0;
  for (auto _ : state) {
    std::vector<lsp_types::Diagnostic> diagnostics;
    for (const auto& document : documents) {
      schema_validation::ValidationContext context{diagnostics, document.line_index(), true, true};
      schema_validation::validate_node(document.root, schema, {}, context, 0);
    }
    count = diagnostics.size();
    benchmark::DoNotOptimize(diagnostics);
  }
  return count;
}

void BM_SchemaValidationKubernetes1MiB(benchmark::State& state) {
  const std::string& text = manifest_text();
  const auto schema = deployment_schema();
  auto loaded = yaml_parser::loader::load(text);
  if (!loaded) {
    state.SkipWithError("the manifest corpus does not load");
    return;
  }
  const std::size_t diagnostics_count = validate_each_iteration(state, *loaded, *schema);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["documents"] = static_cast<double>(loaded->size());
  state.counters["diagnostics"] = static_cast<double>(diagnostics_count);
}
BENCHMARK(BM_SchemaValidationKubernetes1MiB)->Unit(benchmark::kMillisecond);

// The worst case the work budget exists for: an allOf of twelve branches that each refer back to
// the whole schema, against a sequence nested 60 deep. Unbounded, the work grows as 12 to the
// power of the unrolled depth; the budget ends it with one Warning, after the walk has said where
// it reached its depth limit (counter `diagnostics` 2).
void BM_SchemaValidationRecursiveAllOfCut(benchmark::State& state) {
  std::string schema_text = R"({"allOf":[)";
  for (int i = 0; i < 12; ++i)
    schema_text += std::string(i == 0 ? "" : ",") + R"({"items":{"$ref":"#"}})";
  schema_text += "]}";
  auto parsed = json::parse(schema_text);
  if (!parsed)
    std::abort();
  const auto schema = schema::parse_schema_with_root(*parsed, *parsed, std::nullopt, nullptr, 0);
  const std::string text = std::string(60, '[') + "x" + std::string(60, ']');
  auto loaded = yaml_parser::loader::load(text);
  if (!schema || !loaded) {
    state.SkipWithError("the schema or the text does not load");
    return;
  }
  const std::size_t diagnostics_count = validate_each_iteration(state, *loaded, *schema);
  state.counters["diagnostics"] = static_cast<double>(diagnostics_count);
}
BENCHMARK(BM_SchemaValidationRecursiveAllOfCut)->Unit(benchmark::kMillisecond);

} // namespace
