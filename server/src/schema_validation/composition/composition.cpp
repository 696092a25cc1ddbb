// allOf, anyOf, oneOf, not and if/then/else over one node. anyOf, oneOf, not and "if" try their
// branches in scratch contexts whose diagnostics are only counted: a branch passes when it
// produced none, Warnings included, except the YAML 1.1 advisory Warnings. A branch whose only
// trouble is a part of the value that could not be validated (a pattern that could not be
// evaluated, the depth limit) is undecided: it keeps anyOf and oneOf from reporting no match, but
// counts for no "matches several", no "not" and neither "then" nor "else". When such a branch
// leaves the combinator undecided, what could not be validated is said (once per value), so the
// value is never taken for a valid one.
#include <string>
#include <utility>
#include <vector>

#include "lsp_types/diagnostic_codes.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "schema_validation/walk/walk.hpp"

namespace schema_validation::composition {

using lsp_types::DiagnosticSeverity;

namespace {

using support::BranchOutcome;
using Diagnostics = std::vector<lsp_types::Diagnostic>;

// The trials of one combinator that ended undecided, kept until the combinator knows whether
// they decide its answer.
struct Undecided {
  std::vector<Diagnostics> lists;

  // Says, in `context`, what the kept trials could not validate.
  void say(ValidationContext& context) {
    if (support::budget_spent(context))
      return; // a trial cut short by the work budget proves nothing either way
    for (Diagnostics& list : lists)
      for (lsp_types::Diagnostic& diagnostic : list)
        if (support::says_not_validated(diagnostic))
          support::add_not_validated(context, std::move(diagnostic));
  }
};

// One trial; its diagnostics are kept in `undecided` when it ends undecided.
BranchOutcome outcome(const yaml_parser::Node& node, const schema::JsonSchema& branch,
                      const Path& path, const ValidationContext& context, std::uint32_t depth,
                      Undecided& undecided) {
  Diagnostics scratch_list;
  ValidationContext scratch = support::make_scratch_context(context, scratch_list);
  validate_node(node, branch, path, scratch, depth + 1);
  const BranchOutcome result = support::branch_outcome(scratch_list);
  if (result == BranchOutcome::undecided)
    undecided.lists.push_back(std::move(scratch_list));
  return result;
}

// A null branch cannot come out of the compiler; should one appear it accepts everything, like
// the all-absent schema.
BranchOutcome branch_outcome(const yaml_parser::Node& node, const schema::SchemaPtr& branch,
                             const Path& path, const ValidationContext& context,
                             std::uint32_t depth, Undecided& undecided) {
  return branch == nullptr ? BranchOutcome::passes
                           : outcome(node, *branch, path, context, depth, undecided);
}

} // namespace

void validate_composition(const yaml_parser::Node& node, const schema::JsonSchema& schema,
                          const Path& path, ValidationContext& context, std::uint32_t depth) {
  const bool any =
      schema.all_of || schema.any_of || schema.one_of || schema.not_schema || schema.if_schema;
  if (!any)
    return;
  const auto range = support::node_range(context.line_index, node);
  const auto report = [&](const char* code, std::string message) {
    // A trial cut short by the work budget proves nothing either way.
    if (support::budget_spent(context))
      return;
    lsp_types::add_diagnostic(
        context.diagnostics,
        support::make_diagnostic(range, DiagnosticSeverity::Error, code, std::move(message)));
  };

  if (schema.all_of) {
    const auto& list = *schema.all_of;
    for (std::size_t i = 0, n = list.size(); i < n; ++i)
      if (list[i])
        validate_node(node, *list[i], path, context, depth + 1);
  }

  if (schema.any_of) {
    const auto& list = *schema.any_of;
    const std::size_t n = list.size();
    Undecided undecided;
    bool satisfied = false;
    // A passing branch decides; an undecided one only keeps the search going.
    for (std::size_t i = 0; i < n && !satisfied; ++i)
      satisfied =
          branch_outcome(node, list[i], path, context, depth, undecided) == BranchOutcome::passes;
    if (!satisfied && !undecided.lists.empty())
      undecided.say(context);
    else if (!satisfied)
      report(lsp_types::codes::schema_type.data(),
             "Value at " + support::format_path(path) + " does not match any of the " +
                 std::to_string(n) + " allowed schemas (anyOf)");
  }

  if (schema.one_of) {
    const auto& list = *schema.one_of;
    const std::size_t n = list.size();
    Undecided undecided;
    std::size_t passing = 0;
    for (std::size_t i = 0; i < n; ++i)
      passing +=
          branch_outcome(node, list[i], path, context, depth, undecided) == BranchOutcome::passes
              ? 1
              : 0;
    if (passing > 1)
      report(lsp_types::codes::schema_type.data(),
             "Value at " + support::format_path(path) + " matches " + std::to_string(passing) +
                 " of the " + std::to_string(n) + " oneOf schemas (expected exactly 1)");
    else if (!undecided.lists.empty())
      undecided.say(context); // none or one passed, and another may pass too
    else if (passing == 0)
      report(lsp_types::codes::schema_type.data(), "Value at " + support::format_path(path) +
                                                       " does not match any of the " +
                                                       std::to_string(n) + " oneOf schemas");
  }

  if (schema.not_schema) {
    Undecided undecided;
    const BranchOutcome result = outcome(node, *schema.not_schema, path, context, depth, undecided);
    if (result == BranchOutcome::passes)
      report(lsp_types::codes::schema_not.data(),
             "Value at " + support::format_path(path) +
                 " must not match the schema defined in 'not'");
    undecided.say(context);
  }

  if (schema.if_schema) {
    Undecided undecided;
    const BranchOutcome condition =
        outcome(node, *schema.if_schema, path, context, depth, undecided);
    const schema::SchemaPtr& chosen = condition == BranchOutcome::passes  ? schema.then_schema
                                      : condition == BranchOutcome::fails ? schema.else_schema
                                                                          : nullptr;
    if (chosen)
      validate_node(node, *chosen, path, context, depth + 1);
    // Neither "then" nor "else" was applied when the condition was undecided.
    if (schema.then_schema || schema.else_schema)
      undecided.say(context);
  }
}

} // namespace schema_validation::composition
