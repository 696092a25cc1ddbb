// The object keywords applied to one mapping, in a fixed order: the counts, required, then per
// entry properties / patternProperties / additionalProperties / propertyNames, then the
// dependency keywords. Sub-schemas are applied through `validate_node` one level deeper.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lsp_types/diagnostic_codes.hpp"
#include "schema_validation/mapping_constraints/keys.hpp"
#include "schema_validation/mapping_constraints/report.hpp"
#include "schema_validation/support/limits.hpp"
#include "schema_validation/support/regex.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/schema.hpp"

namespace schema_validation::mapping_constraints {
namespace {

using detail::ChildPath;
using detail::Reporter;

using yaml_parser::Node;
using yaml_parser::Span;

// The expected text of "schemaRequired": the first five names, and the total past five.
std::string expected_required_text(const std::vector<std::string>& names) {
  constexpr std::size_t shown = 5;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < shown; ++i) {
    if (i != 0)
      text += ", ";
    text += names[i];
  }
  if (names.size() > shown)
    text += ", ... (" + std::to_string(names.size()) + " total)";
  return text;
}

void check_counts(const Entries& entries, Span span, const schema::JsonSchema& schema,
                  Reporter& report) {
  const std::uint64_t count = entries.size();
  if (schema.min_properties && count < *schema.min_properties) {
    report.error(span, std::string(lsp_types::codes::schema_min_properties),
                 "Object at " + report.path_text() + " has " + std::to_string(count) +
                     " properties, minimum is " + std::to_string(*schema.min_properties));
  }
  if (schema.max_properties && count > *schema.max_properties) {
    report.error(span, std::string(lsp_types::codes::schema_max_properties),
                 "Object at " + report.path_text() + " has " + std::to_string(count) +
                     " properties, maximum is " + std::to_string(*schema.max_properties));
  }
}

void check_required(const Entries& entries, Span span, const schema::JsonSchema& schema,
                    Reporter& report) {
  if (!schema.required)
    return;
  std::string expected; // built on the first missing name only
  for (const std::string& name : *schema.required) {
    if (is_present(entries, name))
      continue;
    if (expected.empty())
      expected = expected_required_text(*schema.required);
    report.error(span, std::string(lsp_types::codes::schema_required),
                 "Object at " + report.path_text() + " is missing required property '" + name +
                     "'. Expected: " + expected + ".");
  }
}

// Applies patternProperties to one key; true when at least one pattern matched it. Patterns
// that are too long, do not compile or reach their match limit on the key never match and are
// reported on the value, for every key that gets here.
bool apply_patterns(std::string_view key, const Node& value, const schema::JsonSchema& schema,
                    ChildPath& child, ValidationContext& context, std::uint32_t depth,
                    Reporter& report) {
  if (!schema.pattern_properties)
    return false;
  bool matched = false;
  for (const auto& [pattern, sub_schema] : *schema.pattern_properties) {
    if (pattern.size() > support::kMaxPatternBytes) {
      report.warning(value.loc(), std::string(lsp_types::codes::schema_pattern_limit),
                     "Pattern at " + report.path_text() + " exceeds maximum length (" +
                         std::to_string(support::kMaxPatternBytes) +
                         " chars) and was not validated");
      continue;
    }
    const std::optional<support::Regex> regex = support::get_regex(pattern);
    if (!regex) {
      report.warning(value.loc(), std::string(lsp_types::codes::schema_pattern_limit),
                     "Pattern at " + report.path_text() +
                         " could not be compiled and was not validated");
      continue;
    }
    const support::SearchResult found = regex->search(key);
    if (found == support::SearchResult::undecided) {
      report.warning(value.loc(), std::string(lsp_types::codes::schema_pattern_limit),
                     "Pattern at " + report.path_text() +
                         " reached its match limit and was not validated");
      continue;
    }
    if (found == support::SearchResult::no_match)
      continue;
    matched = true;
    if (sub_schema)
      validate_node(value, *sub_schema, child.with(key), context, depth + 1);
  }
  return matched;
}

// The key as a plain string scalar, so type and string keywords see it as a string. It takes
// the key's own span: a diagnostic about the name lands on the key, not at the top of the text.
void apply_property_names(const Node::Scalar& key, const schema::JsonSchema& names_schema,
                          const Path& path, ValidationContext& context, std::uint32_t depth) {
  Node::Scalar scalar;
  scalar.value = key.value;
  scalar.loc = key.loc;
  scalar.set_tag(yaml_parser::TagText::fixed(yaml_parser::schema::kStrTag));
  const Node name(std::move(scalar));
  validate_node(name, names_schema, path, context, depth + 1);
}

void check_entries(const Entries& entries, const schema::JsonSchema& schema, const Path& path,
                   ValidationContext& context, std::uint32_t depth, Reporter& report) {
  const bool has_properties = schema.properties && !schema.properties->empty();
  const bool has_patterns = schema.pattern_properties && !schema.pattern_properties->empty();
  if (!has_properties && !has_patterns && !schema.additional_properties && !schema.property_names) {
    return;
  }
  ChildPath child(path);
  std::string lookup; // reused: the property maps are keyed by owned strings
  for (const auto& entry : entries) {
    const Node::Scalar* key = scalar_key(entry);
    if (key == nullptr)
      continue;
    const std::string_view name = key->value.view();
    const Node& value = entry.second;
    bool evaluated = false;
    if (has_properties) {
      lookup.assign(name);
      if (const auto found = schema.properties->find(lookup); found != schema.properties->end()) {
        evaluated = true;
        if (found->second) {
          validate_node(value, *found->second, child.with(name), context, depth + 1);
        }
      }
    }
    if (!evaluated && has_patterns) {
      evaluated = apply_patterns(name, value, schema, child, context, depth, report);
    }
    if (!evaluated && schema.additional_properties) {
      if (schema.additional_properties->is_denied()) {
        report.warning(entry.first.loc(), std::string(lsp_types::codes::schema_additional_property),
                       "Additional property '" + std::string(name) + "' is not allowed at " +
                           report.path_text());
      } else if (const auto* extra = schema.additional_properties->schema()) {
        validate_node(value, *extra, child.with(name), context, depth + 1);
      }
    }
    if (schema.property_names) {
      apply_property_names(*key, *schema.property_names, path, context, depth);
    }
  }
}

// Map entries sorted by name: the maps hash their keys, and diagnostics must not come out in
// an order that changes from one run (or one build) to the next.
template <class Map> std::vector<const typename Map::value_type*> sorted_by_name(const Map& map) {
  std::vector<const typename Map::value_type*> sorted;
  sorted.reserve(map.size());
  for (const auto& item : map)
    sorted.push_back(&item);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  return sorted;
}

void check_dependent_required(const Entries& entries, Span span, const schema::JsonSchema& schema,
                              Reporter& report) {
  if (!schema.dependent_required)
    return;
  for (const auto* item : sorted_by_name(*schema.dependent_required)) {
    const auto& [trigger, names] = *item;
    if (names.empty() || !is_present(entries, trigger))
      continue;
    for (const std::string& name : names) {
      if (is_present(entries, name))
        continue;
      report.error(span, std::string(lsp_types::codes::schema_dependent_required),
                   "Property '" + name + "' is required when '" + trigger + "' is present at " +
                       report.path_text());
    }
  }
}

// The whole mapping validated again against each dependent schema whose trigger is present,
// as a block mapping without tag or metadata. The copy takes the mapping's span, so what is
// said about the mapping as a whole (a missing required name) lands on it; copied keys and
// values keep their own spans. Validation never changes a node, so one copy serves every
// trigger.
void check_dependent_schemas(const Entries& entries, Span span, const schema::JsonSchema& schema,
                             const Path& path, ValidationContext& context, std::uint32_t depth) {
  if (!schema.dependent_schemas)
    return;
  std::optional<Node> whole;
  for (const auto* item : sorted_by_name(*schema.dependent_schemas)) {
    const auto& [trigger, sub_schema] = *item;
    if (!sub_schema || !is_present(entries, trigger))
      continue;
    if (!whole) {
      Node::Mapping copy;
      copy.entries = entries;
      copy.style = yaml_parser::CollectionStyle::Block;
      copy.loc = span;
      whole.emplace(std::move(copy));
    }
    validate_node(*whole, *sub_schema, path, context, depth + 1);
  }
}

} // namespace

void validate_mapping(const Entries& entries, yaml_parser::Span span,
                      const schema::JsonSchema& schema, const Path& path,
                      ValidationContext& context, std::uint32_t depth) {
  Reporter report(path, context);
  check_counts(entries, span, schema, report);
  check_required(entries, span, schema, report);
  check_entries(entries, schema, path, context, depth, report);
  check_dependent_required(entries, span, schema, report);
  check_dependent_schemas(entries, span, schema, path, context, depth);
}

} // namespace schema_validation::mapping_constraints
