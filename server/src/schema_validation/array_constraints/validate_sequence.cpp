// The array keywords applied to one sequence, in a fixed order: prefixItems, items,
// additionalItems, minItems, maxItems, uniqueItems, then contains with its bounds. Item
// sub-schemas are applied through `validate_node` one level deeper, with the item's "[i]" path.
#include <cstddef>
#include <string>
#include <vector>

#include "lsp_types/diagnostic_codes.hpp"
#include "schema_validation/array_constraints/unique_items.hpp"
#include "schema_validation/mapping_constraints/report.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "schema_validation/walk/walk.hpp"

namespace schema_validation::array_constraints {
namespace {

using detail::ChildPath;
using detail::Reporter;
using yaml_parser::Node;
using yaml_parser::Span;

std::string index_segment(std::size_t index) { return "[" + std::to_string(index) + "]"; }

// Splits the items by position: those below the prefix length each meet their own schema, the rest
// meet items or, failing that, additionalItems. With two prefix schemas and four items, [0] and
// [1] use the prefix and [2] and [3] the shared schema.
void apply_item_schemas(const Items& items, const schema::JsonSchema& schema, const Path& path,
                        ValidationContext& context, std::uint32_t depth, Reporter& report) {
  const std::size_t prefix = schema.prefix_items ? schema.prefix_items->size() : 0;
  // The presence of items switches additionalItems off entirely, so an item past the prefix is
  // never judged by both.
  const bool additional = !schema.items && schema.additional_items;
  if (prefix == 0 && !schema.items && !additional)
    return;
  ChildPath child(path);
  for (std::size_t i = 0; i < items.size() && i < prefix; ++i) {
    // A null entry leaves its item unchecked but still takes up its position, so later items keep
    // their own schemas.
    if (const auto& sub_schema = (*schema.prefix_items)[i]) {
      validate_node(items[i], *sub_schema, child.with(index_segment(i)), context, depth + 1);
    }
  }
  if (schema.items) {
    for (std::size_t i = prefix; i < items.size(); ++i) {
      validate_node(items[i], *schema.items, child.with(index_segment(i)), context, depth + 1);
    }
  } else if (additional) {
    // A null schema here means that extra items are refused: each one then gets its own warning at
    // its own location, not one for the whole array.
    const auto* extra = schema.additional_items->schema();
    for (std::size_t i = prefix; i < items.size(); ++i) {
      if (extra != nullptr) {
        validate_node(items[i], *extra, child.with(index_segment(i)), context, depth + 1);
      } else {
        report.warning(items[i].loc(), std::string(lsp_types::codes::schema_additional_items),
                       "Additional item at " + report.path_text() + index_segment(i) +
                           " is not allowed");
      }
    }
  }
}

// Both bounds are inclusive, so two items satisfy a minimum of 2. The checks are independent: with
// a minimum of 5 and a maximum of 2, three items produce both errors.
void check_counts(const Items& items, Span span, const schema::JsonSchema& schema,
                  Reporter& report) {
  const std::uint64_t count = items.size();
  if (schema.min_items && count < *schema.min_items) {
    report.error(span, std::string(lsp_types::codes::schema_min_items),
                 "Array at " + report.path_text() + " has " + std::to_string(count) +
                     " items, minimum is " + std::to_string(*schema.min_items));
  }
  if (schema.max_items && count > *schema.max_items) {
    report.error(span, std::string(lsp_types::codes::schema_max_items),
                 "Array at " + report.path_text() + " has " + std::to_string(count) +
                     " items, maximum is " + std::to_string(*schema.max_items));
  }
}

// Gives one error for the whole sequence, however many items repeat.
void check_unique(const Items& items, Span span, Reporter& report) {
  if (has_duplicate_scalars(items)) {
    report.error(span, std::string(lsp_types::codes::schema_unique_items),
                 "Array at " + report.path_text() + " contains duplicate items");
  }
}

// An item matches when validating it against the contains schema, into a scratch list that is
// then dropped, yields no diagnostic (a Warning counts as a failure too, except the YAML 1.1
// advisory ones).
void check_contains(const Items& items, Span span, const schema::JsonSchema& schema,
                    const Path& path, ValidationContext& context, std::uint32_t depth,
                    Reporter& report) {
  // The loop never stops early, because the upper bound and the number quoted in the messages need
  // the full count.
  std::uint64_t matches = 0;
  std::vector<lsp_types::Diagnostic> scratch;
  for (const Node& item : items) {
    // Without this, the diagnostics of one failing item would count against every item after it.
    scratch.clear();
    ValidationContext trial = support::make_scratch_context(context, scratch);
    // The array's own path is enough here, since diagnostics from the trial are dropped and never
    // shown.
    validate_node(item, *schema.contains, path, trial, depth + 1);
    if (!support::fails_branch(scratch))
      ++matches;
  }
  // Once the work budget is spent, trials may have been cut short and the count cannot be relied
  // on, so neither bound is judged.
  if (support::budget_spent(context))
    return;
  // Without minContains one match is required, so an empty array fails. An explicit 0 makes this
  // lower bound impossible to miss.
  const std::uint64_t at_least = schema.min_contains.value_or(1);
  if (matches < at_least) {
    report.error(span, std::string(lsp_types::codes::schema_contains),
                 "Array at " + report.path_text() + " must contain at least " +
                     std::to_string(at_least) + " item(s) matching the schema, found " +
                     std::to_string(matches));
  }
  if (schema.max_contains && matches > *schema.max_contains) {
    report.error(span, std::string(lsp_types::codes::schema_contains),
                 "Array at " + report.path_text() + " must contain at most " +
                     std::to_string(*schema.max_contains) + " item(s) matching the schema, found " +
                     std::to_string(matches));
  }
}

} // namespace

// Errors about the array as a whole are placed at `span`, while refused extra items use their own
// location. An empty sequence is not skipped: it can still fail minItems or contains.
void validate_sequence(const Items& items, yaml_parser::Span span, const schema::JsonSchema& schema,
                       const Path& path, ValidationContext& context, std::uint32_t depth) {
  Reporter report(path, context);
  apply_item_schemas(items, schema, path, context, depth, report);
  check_counts(items, span, schema, report);
  if (schema.unique_items.value_or(false))
    check_unique(items, span, report);
  // The minContains and maxContains bounds are read only inside this call, so without contains
  // they have no effect.
  if (schema.contains)
    check_contains(items, span, schema, path, context, depth, report);
}

} // namespace schema_validation::array_constraints
