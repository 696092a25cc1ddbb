// The helpers every keyword check of the validation walk shares: path text, diagnostic
// building with the message cap, node ranges, YAML-to-JSON conversion of scalars, type-name
// tests, the walk's limits, and the structural evaluation questions that unevaluatedItems and
// unevaluatedProperties ask of a schema.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "schema/model.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/node.hpp"
#include "json/value.hpp"

namespace schema_validation::support {

/// Deepest level `validate_node` still validates (a document root is 0).
inline constexpr std::uint32_t kMaxValidationDepth = 64;
/// Longest message kept whole, in Unicode scalar values; a longer one is cut and ends in "…".
inline constexpr std::size_t kMaxMessageChars = 200;
/// `collect_evaluated_item_count`'s answer for "every item".
inline constexpr std::uint64_t kAllItems = std::numeric_limits<std::uint64_t>::max();

/// "<root>" for an empty path; otherwise the segments joined with "." except that a segment
/// beginning with "[" is appended as is: a, [0], b gives "a[0].b".
std::string format_path(const Path& path);

/// A schema diagnostic: `severity` Error or Warning, string `code`, source "kavex-yaml", and
/// `message` cut to its first 200 characters plus "…" when it is longer.
lsp_types::Diagnostic make_diagnostic(lsp_types::Range range,
                                      lsp_types::DiagnosticSeverity severity, std::string code,
                                      std::string message);

/// The editor range of `span` in the text `line_index` was built for.
lsp_types::Range span_range(const yaml_parser::LineIndex& line_index, yaml_parser::Span span);
/// The editor range of the node's own span (an alias's "*name" included).
lsp_types::Range node_range(const yaml_parser::LineIndex& line_index,
                            const yaml_parser::Node& node);

/// The type name the type check sees: "string", "integer", "number", "null", "boolean" for a
/// scalar by its core-schema tag ("string" for any other or no tag), "object", "array", and
/// "unknown" for an alias.
std::string_view actual_type_name(const yaml_parser::Node& node);

/// True when `type` names `actual`, or `actual` is "integer" and `type` names "number".
bool type_matches(std::string_view actual, const schema::SchemaType& type);
/// True when `type` is exactly `name` or a list holding it (no integer-to-number rule).
bool single_type_or_contains(const schema::SchemaType& type, std::string_view name);

/// The JSON value of a scalar by its tag (int, float when finite, null, bool, else string);
/// nothing for collections, aliases and int/float texts that do not read as numbers.
std::optional<json::Value> yaml_to_json(const yaml_parser::Node& node);

/// As `yaml_to_json`, and a mapping or sequence as the JSON object or array of its converted
/// entries (mapping keys by their scalar text). Nothing when any part does not convert: an
/// alias, a collection used as a key, a number text that does not read.
std::optional<json::Value> yaml_to_json_tree(const yaml_parser::Node& node);

/// Whether `node` equals some item of the JSON array `values` by strict JSON equality. A
/// collection is converted only when some item is itself a collection, since it never equals a
/// scalar. Nothing when the node does not convert (then it is not compared at all).
std::optional<bool> equals_some(const yaml_parser::Node& node, const json::Value& values);
/// As `equals_some` for the one value `candidate` (const).
std::optional<bool> equals_value(const yaml_parser::Node& node, const json::Value& candidate);

/// How many leading items `schema` evaluates through prefixItems / items / allOf (every branch,
/// recursively); `kAllItems` when some "items" covers every item.
std::uint64_t collect_evaluated_item_count(const schema::JsonSchema& schema);

/// True when `key` is named by properties or matched by a patternProperties pattern of
/// `schema`, or of its allOf / anyOf / oneOf branches, then or else,
/// recursively. Structural: whether those sub-schemas validate does not matter.
bool collect_evaluated_properties(const schema::JsonSchema& schema, std::string_view key);

/// How a trial validation that produced `diagnostics` ends for its branch: it fails on any
/// diagnostic except the two YAML 1.1 advisory Warnings ("schemaYaml11Boolean",
/// "schemaYaml11Octal"), which say how other tools read the value, not that it is wrong here, and
/// the diagnostics that say part of the value was not validated (`says_not_validated`); with
/// none of those failures but such a diagnostic it is undecided: the branch may or may not hold.
enum class BranchOutcome { passes, fails, undecided };
BranchOutcome branch_outcome(const std::vector<lsp_types::Diagnostic>& diagnostics);

/// Whether `diagnostic` says that a value was not validated: a "schemaPatternLimit" Warning (a
/// pattern too long, not compiling or at its match limit) or the "schemaDepthLimit" Information.
bool says_not_validated(const lsp_types::Diagnostic& diagnostic);

/// Appends to `context` a diagnostic that says a value was not validated, found in a trial whose
/// outcome decided nothing because of it: once per value (nothing when the list holds the same
/// range and message already) and the depth note once per context.
void add_not_validated(ValidationContext& context, lsp_types::Diagnostic diagnostic);

/// Whether some (node, schema) pair occurs twice in `applying` (see `WorkBudget::applying`).
bool repeats_an_application(
    const std::vector<std::pair<yaml_parser::Span, const schema::JsonSchema*>>& applying);

/// The Information "schemaDepthLimit" on `node`, the first node the walk does not validate
/// because it lies below the depth limit; once per context.
void report_depth_limit(const yaml_parser::Node& node, const Path& path,
                        ValidationContext& context);

/// `branch_outcome(diagnostics) == BranchOutcome::fails`.
bool fails_branch(const std::vector<lsp_types::Diagnostic>& diagnostics);

/// Schema applications a document of `node`'s size may take: 1000 per node, at least
/// 1,000,000. Real schemas stay far below it; only combinators multiplied over recursive
/// references reach it.
std::uint64_t work_budget_for(const yaml_parser::Node& node);

/// Whether the document's work budget ran out: a trial that ended for that reason proves
/// nothing, so the combinators and contains then report nothing.
inline bool budget_spent(const ValidationContext& context) {
  return context.budget != nullptr && context.budget->spent;
}

/// A context for one trial validation: a new diagnostics list `list` (which must outlive it)
/// and everything else (line index, switches, anchors) taken from `context`.
ValidationContext make_scratch_context(const ValidationContext& context,
                                       std::vector<lsp_types::Diagnostic>& list);

} // namespace schema_validation::support
