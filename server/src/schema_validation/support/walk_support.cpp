/*
 * Answers the questions the validation walk asks about a value, a schema or a list of findings.
 * Type checks compare type names, while equality checks convert the YAML node to JSON and keep
 * "could not compare" apart from "not equal". Trial validations write to a list of their own,
 * which branch_outcome reads as passes, fails or undecided. The work budget starts with a fixed
 * grant and counts the document's nodes only when it has to grow. The two collect functions first
 * gather the schema records reachable through branches, then inspect each in turn.
 */
#include "schema_validation/support/walk_support.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <variant>

#include <nlohmann/json.hpp>

#include "lsp_types/diagnostic_codes.hpp"
#include "lsp_types/position.hpp"
#include "lsp_types/text_cut.hpp"
#include "scalar_helpers/scalar_helpers.hpp"
#include "schema_validation/support/limits.hpp"
#include "schema_validation/support/regex.hpp"
#include "yaml_parser/schema.hpp"
#include "json/equal.hpp"

namespace schema_validation::support {

namespace {

// The same list view over both forms of "type".
template <class F> bool any_type_name(const schema::SchemaType& type, F&& pred) {
  if (const auto* single = std::get_if<schema::SchemaType::Single>(&type.value))
    return pred(std::string_view(single->name));
  for (const auto& name : std::get<schema::SchemaType::Multiple>(type.value).names)
    if (pred(std::string_view(name)))
      return true;
  return false;
}

} // namespace

std::string format_path(const Path& path) {
  if (path.empty())
    return "<root>";
  std::string out;
  for (const auto& segment : path) {
    // The emptiness test must come first, because front() needs a character. An empty segment is
    // joined like a name: "a" followed by "" gives "a.".
    if (!segment.empty() && segment.front() == '[') {
      out += segment;
      continue;
    }
    if (!out.empty())
      out += '.';
    out += segment;
  }
  return out;
}

lsp_types::Diagnostic make_diagnostic(lsp_types::Range range,
                                      lsp_types::DiagnosticSeverity severity, std::string code,
                                      std::string message) {
  // The cap counts characters but resize counts bytes, so prefix_bytes turns one into the other. A
  // message of 150 two-byte characters is 300 bytes long and still stays whole.
  if (const std::size_t kept = lsp_types::prefix_bytes(message, kMaxMessageChars);
      kept < message.size()) {
    message.resize(kept);
    message += "\u2026";
  }
  return lsp_types::make_diagnostic(range, severity, std::move(code), std::move(message));
}

lsp_types::Range span_range(const yaml_parser::LineIndex& line_index, yaml_parser::Span span) {
  return lsp_types::range_of(line_index, span);
}

lsp_types::Range node_range(const yaml_parser::LineIndex& line_index,
                            const yaml_parser::Node& node) {
  return lsp_types::range_of(line_index, node.loc());
}

std::string_view actual_type_name(const yaml_parser::Node& node) {
  using yaml_parser::Node;
  if (const auto* scalar = node.get<Node::Scalar>()) {
    const std::string_view tag = scalar->tag().view();
    if (!scalar->tag().has_value())
      return "string";
    if (tag == yaml_parser::schema::kIntTag)
      return "integer";
    if (tag == yaml_parser::schema::kFloatTag)
      return "number";
    if (tag == yaml_parser::schema::kNullTag)
      return "null";
    if (tag == yaml_parser::schema::kBoolTag)
      return "boolean";
    return "string";
  }
  if (node.is<Node::Mapping>())
    return "object";
  if (node.is<Node::Sequence>())
    return "array";
  return "unknown";
}

bool type_matches(std::string_view actual, const schema::SchemaType& type) {
  return any_type_name(type, [actual](std::string_view name) {
    // The widening goes one way: an actual "integer" satisfies "number", but an actual "number"
    // does not satisfy "integer".
    return name == actual || (actual == "integer" && name == "number");
  });
}

bool single_type_or_contains(const schema::SchemaType& type, std::string_view name) {
  return any_type_name(type, [name](std::string_view n) { return n == name; });
}

std::optional<json::Value> yaml_to_json(const yaml_parser::Node& node) {
  const auto* scalar = node.get<yaml_parser::Node::Scalar>();
  if (scalar == nullptr)
    return std::nullopt;
  const std::string_view value = scalar->value.view();
  const std::string_view tag = scalar->tag().view();
  if (scalar->tag().has_value()) {
    if (tag == yaml_parser::schema::kIntTag) {
      // An int-tagged text that does not parse gives no value instead of falling through to the
      // string case, so callers skip the comparison rather than report a mismatch.
      const auto parsed = scalar_helpers::parse_integer(value);
      if (!parsed)
        return std::nullopt;
      return json::Value(static_cast<std::int64_t>(*parsed));
    }
    if (tag == yaml_parser::schema::kFloatTag) {
      const auto parsed = scalar_helpers::parse_float(value);
      // JSON numbers cannot hold infinity or NaN, so such a float has no JSON value and is left
      // uncompared.
      if (!parsed || !std::isfinite(*parsed))
        return std::nullopt;
      return json::Value(*parsed);
    }
    if (tag == yaml_parser::schema::kNullTag)
      return json::Value(nullptr);
    if (tag == yaml_parser::schema::kBoolTag)
      return json::Value(value == "true" || value == "True" || value == "TRUE");
  }
  return json::Value(std::string(value));
}

std::optional<json::Value> yaml_to_json_tree(const yaml_parser::Node& node) {
  using yaml_parser::Node;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    json::Value object = json::Value::object();
    for (const auto& [key, value] : mapping->entries) {
      const auto* key_scalar = key.get<Node::Scalar>();
      if (key_scalar == nullptr)
        return std::nullopt;
      auto converted = yaml_to_json_tree(value);
      if (!converted)
        return std::nullopt;
      // Keys are their scalar text whatever their tag, so the keys 1 and "1" share one entry, and
      // the later value overwrites the earlier one.
      object[std::string(key_scalar->value.view())] = std::move(*converted);
    }
    return object;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    json::Value array = json::Value::array();
    for (const auto& item : sequence->items) {
      auto converted = yaml_to_json_tree(item);
      if (!converted)
        return std::nullopt;
      array.push_back(std::move(*converted));
    }
    return array;
  }
  return yaml_to_json(node);
}

std::optional<bool> equals_some(const yaml_parser::Node& node, const json::Value& values) {
  using yaml_parser::Node;
  if (node.is<Node::Mapping>() || node.is<Node::Sequence>()) {
    const bool any_collection = std::any_of(values.begin(), values.end(),
                                            [](const json::Value& v) { return v.is_structured(); });
    // No item can equal a collection here, yet the conversion still runs to tell "not equal" from
    // "not comparable". Against the values 1 and 2, the node [3] gives false, while [*a] gives
    // nothing because an alias does not convert.
    if (!any_collection)
      return yaml_to_json_tree(node) ? std::optional<bool>(false) : std::nullopt;
  }
  const auto value = yaml_to_json_tree(node);
  if (!value)
    return std::nullopt;
  return std::any_of(values.begin(), values.end(),
                     [&](const json::Value& candidate) { return json::equal(*value, candidate); });
}

std::optional<bool> equals_value(const yaml_parser::Node& node, const json::Value& candidate) {
  using yaml_parser::Node;
  // The same shortcut as in equals_some: a convertible collection differs from a scalar, and an
  // inconvertible one gives no answer.
  if ((node.is<Node::Mapping>() || node.is<Node::Sequence>()) && !candidate.is_structured())
    return yaml_to_json_tree(node) ? std::optional<bool>(false) : std::nullopt;
  const auto value = yaml_to_json_tree(node);
  if (!value)
    return std::nullopt;
  return json::equal(*value, candidate);
}

bool says_not_validated(const lsp_types::Diagnostic& diagnostic) {
  const std::string_view code = diagnostic.code_text();
  return code == lsp_types::codes::schema_pattern_limit ||
         code == lsp_types::codes::schema_depth_limit;
}

BranchOutcome branch_outcome(const std::vector<lsp_types::Diagnostic>& diagnostics) {
  bool undecided = false;
  for (const lsp_types::Diagnostic& d : diagnostics) {
    const std::string_view code = d.code_text();
    // An undecided mark does not end the loop, since a real failure later in the list still
    // decides the branch: a pattern-limit note followed by a type error gives fails. An empty list
    // passes.
    if (says_not_validated(d))
      undecided = true;
    else if (code != lsp_types::codes::schema_yaml11_boolean &&
             code != lsp_types::codes::schema_yaml11_octal)
      return BranchOutcome::fails;
  }
  return undecided ? BranchOutcome::undecided : BranchOutcome::passes;
}

void add_not_validated(ValidationContext& context, lsp_types::Diagnostic diagnostic) {
  if (diagnostic.code_text() == lsp_types::codes::schema_depth_limit) {
    if (context.depth_limit_said)
      return;
    context.depth_limit_said = true;
  } else {
    // Rare (a pattern that could not be evaluated inside an undecided branch), so a scan of the
    // list is cheap enough; the same value's note may come from several branches.
    for (const lsp_types::Diagnostic& present : context.diagnostics)
      if (present.range == diagnostic.range && present.code_text() == diagnostic.code_text() &&
          present.message == diagnostic.message)
        return;
  }
  lsp_types::add_diagnostic(context.diagnostics, std::move(diagnostic));
}

bool repeats_an_application(
    const std::vector<std::pair<yaml_parser::Span, const schema::JsonSchema*>>& applying) {
  // At most one entry per level below the limit: sorting a copy is cheap, and only the walk's
  // cuts ask.
  std::vector<std::tuple<std::uint32_t, std::uint32_t, const schema::JsonSchema*>> sorted;
  sorted.reserve(applying.size());
  for (const auto& [span, schema] : applying)
    sorted.emplace_back(span.start, span.end, schema);
  // Sorting brings equal triples together, so comparing neighbours is enough. The copy is needed
  // because the order of applying is the walk's own stack, which must stay as it is. The same span
  // under two different schemas is not a repeat.
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

void report_depth_limit(const yaml_parser::Node& node, const Path& path,
                        ValidationContext& context) {
  if (context.depth_limit_said)
    return;
  context.depth_limit_said = true;
  lsp_types::add_diagnostic(context.diagnostics,
                            make_diagnostic(node_range(context.line_index, node),
                                            lsp_types::DiagnosticSeverity::Information,
                                            std::string(lsp_types::codes::schema_depth_limit),
                                            "Value not validated below depth " +
                                                std::to_string(kMaxValidationDepth) + " (at " +
                                                format_path(path) + ")"));
}

// False also covers the undecided outcome, so it does not prove that the branch holds.
bool fails_branch(const std::vector<lsp_types::Diagnostic>& diagnostics) {
  return branch_outcome(diagnostics) == BranchOutcome::fails;
}

ValidationContext make_scratch_context(const ValidationContext& context,
                                       std::vector<lsp_types::Diagnostic>& list) {
  // The anchors and budget pointers are shared, so aliases followed and work done in a trial count
  // against the whole document. depth_limit_said is deliberately not carried over: with it already
  // set, a cut inside the trial would leave no note, and branch_outcome would take the branch for
  // passing.
  ValidationContext scratch{list, context.line_index, context.format_validation, context.yaml12};
  scratch.anchors = context.anchors;
  scratch.budget = context.budget;
  return scratch;
}

namespace {
constexpr std::uint64_t kMinWork = 1'000'000;
} // namespace

// Hands out the minimum without counting nodes, so a walk that stays within it never pays for the
// count. The budget keeps a pointer to the node, which must therefore outlive it.
WorkBudget budget_for_document(const yaml_parser::Node& node) {
  WorkBudget budget;
  budget.remaining = kMinWork;
  budget.grows_with = &node;
  return budget;
}

bool WorkBudget::grow() {
  if (grows_with == nullptr)
    return false;
  // Grants the rest of the allowance, once. A document of 3,000 nodes is allowed 3,000,000 and has
  // had 1,000,000, so 2,000,000 follow; with 1,000 nodes or fewer nothing follows and the answer
  // is false. The subtraction cannot wrap because work_budget_for returns at least kMinWork. The
  // result replaces remaining, so units still left from the first grant would be lost.
  remaining = work_budget_for(*grows_with) - kMinWork;
  grows_with = nullptr;
  return remaining > 0;
}

std::uint64_t work_budget_for(const yaml_parser::Node& node) {
  constexpr std::uint64_t kWorkPerNode = 1000;
  using yaml_parser::Node;
  std::uint64_t nodes = 0;
  // An explicit stack keeps the count independent of the call stack however deep the document
  // nests.
  std::vector<const Node*> pending{&node};
  while (!pending.empty()) {
    const Node* at = pending.back();
    pending.pop_back();
    ++nodes;
    if (const auto* mapping = at->get<Node::Mapping>()) {
      for (const auto& entry : mapping->entries)
        pending.push_back(&entry.second);
      // Each key counts as one node and is not descended into. A mapping of two scalar pairs
      // counts 1 + 2 keys + 2 values = 5, which gives 5,000 and is raised to the minimum.
      nodes += mapping->entries.size(); // the keys
    } else if (const auto* sequence = at->get<Node::Sequence>()) {
      for (const auto& item : sequence->items)
        pending.push_back(&item);
    }
  }
  return std::max(kMinWork, nodes * kWorkPerNode);
}

namespace {

// The records reached from `schema` through the branch lists `lists` picks, `schema` first, each
// once: a branch may lead back to a record already seen (a schema that refers to itself).
template <class Lists>
std::vector<const schema::JsonSchema*> reached_records(const schema::JsonSchema& schema,
                                                       Lists&& lists) {
  std::vector<const schema::JsonSchema*> seen{&schema};
  // The list is both result and work queue: branches appended while it is scanned are visited
  // later in the same loop. Indexing is required because push_back may reallocate and invalidate
  // iterators. Null branches are skipped.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    lists(*seen[i], [&](const schema::SchemaPtr& branch) {
      if (branch && std::find(seen.begin(), seen.end(), branch.get()) == seen.end())
        seen.push_back(branch.get());
    });
  }
  return seen;
}

} // namespace

std::uint64_t collect_evaluated_item_count(const schema::JsonSchema& schema) {
  std::uint64_t count = 0;
  const auto records = reached_records(schema, [](const schema::JsonSchema& s, auto&& add) {
    if (s.all_of)
      for (const auto& branch : *s.all_of)
        add(branch);
  });
  for (const schema::JsonSchema* at : records) {
    if (at->items)
      return kAllItems;
    // Prefixes overlap from the first item on, so the longest one counts rather than the sum:
    // lengths 2 and 3 give 3.
    if (at->prefix_items)
      count = std::max<std::uint64_t>(count, at->prefix_items->size());
  }
  return count;
}

bool collect_evaluated_properties(const schema::JsonSchema& schema, std::string_view key) {
  const auto records = reached_records(schema, [](const schema::JsonSchema& s, auto&& add) {
    for (const auto* list : {&s.all_of, &s.any_of, &s.one_of})
      if (*list)
        for (const auto& branch : **list)
          add(branch);
    // Both outcomes are followed without testing the condition, and either may be null, which
    // reached_records tolerates.
    add(s.then_schema);
    add(s.else_schema);
  });
  for (const schema::JsonSchema* at : records) {
    if (at->properties && at->properties->find(std::string(key)) != at->properties->end())
      return true;
    if (at->pattern_properties) {
      for (const auto& [pattern, sub] : *at->pattern_properties) {
        if (pattern.size() > kMaxPatternBytes)
          continue;
        const auto regex = get_regex(pattern);
        // Only a definite match counts. A pattern that is too long, has no usable regex or ends
        // its search in another way does not make the key evaluated, and the remaining patterns
        // and records are still tried.
        if (regex && regex->search(key) == SearchResult::match)
          return true;
      }
    }
  }
  return false;
}

} // namespace schema_validation::support
