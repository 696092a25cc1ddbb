#include "schema_validation/walk/walk.hpp"

#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp_types/diagnostic_codes.hpp"
#include "schema_validation/support/walk_anchors.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "schema_validation/type_validation/type_validation.hpp"
#include "json/dump.hpp"
#include "json/equal.hpp"

namespace schema_validation {

using yaml_parser::Node;

namespace {

constexpr std::size_t kEnumValuesListed = 5;

void check_enum(const Node& node, const schema::JsonSchema& schema, const Path& path,
                ValidationContext& context) {
  if (!schema.enum_values || !schema.enum_values->is_array())
    return;
  const json::Value& values = *schema.enum_values;
  const std::optional<bool> found = support::equals_some(node, values);
  if (!found || *found)
    return;

  std::string list;
  std::size_t listed = 0;
  for (const auto& candidate : values) {
    if (listed == kEnumValuesListed)
      break;
    if (listed++ != 0)
      list += ", ";
    list += json::dump(candidate);
  }
  if (values.size() > kEnumValuesListed)
    list += ", ... and " + std::to_string(values.size() - kEnumValuesListed) + " more";
  lsp_types::add_diagnostic(context.diagnostics,
                            support::make_diagnostic(support::node_range(context.line_index, node),
                                                     lsp_types::DiagnosticSeverity::Error,
                                                     std::string(lsp_types::codes::schema_enum),
                                                     "Value at " + support::format_path(path) +
                                                         " must be one of: " + list));
}

// One Warning on the document's first line: what was found so far stands, the rest was not
// looked at.
void report_cut_short(const Node& root, ValidationContext& context) {
  lsp_types::Range range = support::node_range(context.line_index, root);
  if (range.end.line != range.start.line) {
    range.end.line = range.start.line + 1;
    range.end.character = 0;
  }
  range.start.character = 0;
  lsp_types::add_diagnostic(
      context.diagnostics,
      support::make_diagnostic(range, lsp_types::DiagnosticSeverity::Warning,
                               lsp_types::codes::schema_work_limit.data(),
                               "Schema validation was cut short: this document needs more work "
                               "than the limit allows, so "
                               "part of it was not validated"));
}

void validate_resolved(const Node& node, const schema::JsonSchema& schema, const Path& path,
                       ValidationContext& context, std::uint32_t depth) {
  if (const auto* alias = node.get<Node::Alias>()) {
    // An alias stands for the node its anchor names; one without an anchor (or past the
    // alias budget) is left unchecked rather than failing every typed schema. What the
    // anchored node gets wrong here is reported on the alias: that is where this value is
    // used, and the anchored text already gets its own diagnostics where it is written. An
    // anchored node is never itself an alias, so this recurses at most once at the same depth.
    const Node* target = context.anchors != nullptr ? context.anchors->resolve(*alias) : nullptr;
    if (target == nullptr || target->is<Node::Alias>())
      return;
    std::vector<lsp_types::Diagnostic> found;
    ValidationContext through = support::make_scratch_context(context, found);
    validate_resolved(*target, schema, path, through, depth);
    const auto range = support::span_range(context.line_index, alias->loc);
    for (auto& diagnostic : found) {
      diagnostic.range = range;
      if (diagnostic.code_text() == lsp_types::codes::schema_depth_limit)
        support::add_not_validated(context, std::move(diagnostic));
      else
        lsp_types::add_diagnostic(context.diagnostics, std::move(diagnostic));
    }
    return;
  }

  if (!type_validation::validate_type(node, schema, path, context))
    return;
  check_enum(node, schema, path, context);
  scalar_constraints::validate_scalar_constraints(node, schema, path, context);

  if (const auto* mapping = node.get<Node::Mapping>()) {
    mapping_constraints::validate_mapping(mapping->entries, mapping->loc, schema, path, context,
                                          depth);
    composition::validate_composition(node, schema, path, context, depth);
    if (schema.unevaluated_properties)
      mapping_constraints::validate_unevaluated_properties(mapping->entries, schema, path, context,
                                                           depth);
  } else if (const auto* sequence = node.get<Node::Sequence>()) {
    array_constraints::validate_sequence(sequence->items, sequence->loc, schema, path, context,
                                         depth);
    composition::validate_composition(node, schema, path, context, depth);
    if (schema.unevaluated_items)
      array_constraints::validate_unevaluated_items(sequence->items, schema, path, context, depth);
  } else {
    composition::validate_composition(node, schema, path, context, depth);
  }
}

} // namespace

void validate_node(const Node& node, const schema::JsonSchema& schema, const Path& path,
                   ValidationContext& context, std::uint32_t depth) {
  if (depth > support::kMaxValidationDepth) {
    // Said, so that a wrong value down there is not taken for a right one; a chain that only
    // went round a cycle of the schema left nothing unvalidated.
    if (!context.depth_limit_said &&
        (context.budget == nullptr || !support::repeats_an_application(context.budget->applying)))
      support::report_depth_limit(node, path, context);
    return;
  }
  if (depth != 0) {
    if (context.budget == nullptr) {
      validate_resolved(node, schema, path, context, depth);
    } else if (context.budget->take()) {
      context.budget->applying.emplace_back(node.loc(), &schema);
      validate_resolved(node, schema, path, context, depth);
      context.budget->applying.pop_back();
    }
    return;
  }
  // The document's budget; decoded content (a depth-0 call inside the walk) shares its own.
  std::optional<support::WorkBudget> own;
  if (context.budget == nullptr) {
    own.emplace(support::budget_for_document(node));
    context.budget = &*own;
  }
  // A depth-0 call walks a whole document (the core's, or decoded content): its aliases name
  // anchors of this tree only.
  support::AnchorIndex anchors(node);
  support::AnchorIndex* outer = context.anchors;
  context.anchors = &anchors;
  if (context.budget->take()) {
    context.budget->applying.emplace_back(node.loc(), &schema);
    validate_resolved(node, schema, path, context, depth);
    context.budget->applying.pop_back();
  }
  context.anchors = outer;
  if (own) {
    context.budget = nullptr;
    if (own->spent)
      report_cut_short(node, context);
  }
}

} // namespace schema_validation
