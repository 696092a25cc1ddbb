// The keywords about one scalar: the string keywords (pattern, lengths, format, content) for
// scalars tagged str, the numeric keywords for plain scalars whose text reads as a number, and
// const for every node (collections compared as JSON).
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp_types/diagnostic_codes.hpp"
#include "scalar_helpers/scalar_helpers.hpp"
#include "schema_validation/formats/formats.hpp"
#include "schema_validation/scalar_constraints/content_checks.hpp"
#include "schema_validation/scalar_constraints/number_text.hpp"
#include "schema_validation/support/limits.hpp"
#include "schema_validation/support/regex.hpp"
#include "schema_validation/support/walk_support.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/pos.hpp"
#include "yaml_parser/schema.hpp"
#include "json/dump.hpp"
#include "json/equal.hpp"

namespace schema_validation::scalar_constraints {

using lsp_types::DiagnosticSeverity;
using yaml_parser::Node;

namespace {

// Absolute tolerance on the quotient value / multipleOf: the 64-bit float epsilon.
constexpr double kMultipleOfTolerance = 2.220446049250313e-16;

// Bundles what every diagnostic about this node needs, so the checks pass only severity, code and
// message. It holds references and must not outlive the call that made it.
struct Reporter {
  const Node& node;
  const Path& path;
  ValidationContext& context;

  void operator()(DiagnosticSeverity severity, const char* code, std::string message) const {
    lsp_types::add_diagnostic(
        context.diagnostics, support::make_diagnostic(support::node_range(context.line_index, node),
                                                      severity, code, std::move(message)));
  }
  // Formats the path anew on each call, so it is called only while a message is being built, never
  // for a value that passes.
  std::string where() const { return support::format_path(path); }
};

// Runs the string keywords in order: pattern, lengths, format, then content. A failure in one does
// not stop the next, so a single string can collect several diagnostics.
void check_strings(const Node& node, std::string_view s, const schema::JsonSchema& schema,
                   const Path& path, ValidationContext& context, const Reporter& report) {
  if (schema.pattern) {
    const std::string& pattern = *schema.pattern;
    // The branches exclude each other, so a pattern gives at most one diagnostic. Size is tested
    // before get_regex, which keeps an oversized pattern from being compiled here. Only a definite
    // mismatch is an Error; a pattern that could not be applied says nothing about the value and
    // is a Warning.
    if (pattern.size() > support::kMaxPatternBytes) {
      report(DiagnosticSeverity::Warning, lsp_types::codes::schema_pattern_limit.data(),
             "Pattern at " + report.where() + " exceeds maximum length (" +
                 std::to_string(support::kMaxPatternBytes) + " chars) and was not validated");
    } else if (const auto regex = support::get_regex(pattern); !regex) {
      report(DiagnosticSeverity::Warning, lsp_types::codes::schema_pattern_limit.data(),
             "Pattern at " + report.where() + " could not be compiled and was not validated");
    } else if (const auto found = regex->search(s); found == support::SearchResult::undecided) {
      report(DiagnosticSeverity::Warning, lsp_types::codes::schema_pattern_limit.data(),
             "Pattern at " + report.where() + " reached its match limit and was not validated");
    } else if (found == support::SearchResult::no_match) {
      report(DiagnosticSeverity::Error, lsp_types::codes::schema_pattern.data(),
             "Value at " + report.where() + " does not match pattern: " + pattern);
    }
  }

  // Characters are counted once for both bounds, and not at all when neither is set. Both bounds
  // are inclusive: with a minimum of 3, a count of 3 passes and 2 is reported.
  if (schema.min_length || schema.max_length) {
    const std::uint64_t chars = yaml_parser::pos::count_chars(s);
    if (schema.min_length && chars < *schema.min_length)
      report(DiagnosticSeverity::Error, lsp_types::codes::schema_min_length.data(),
             "Value at " + report.where() + " is too short: " + std::to_string(chars) +
                 " chars (minimum " + std::to_string(*schema.min_length) + ")");
    if (schema.max_length && chars > *schema.max_length)
      report(DiagnosticSeverity::Error, lsp_types::codes::schema_max_length.data(),
             "Value at " + report.where() + " is too long: " + std::to_string(chars) +
                 " chars (maximum " + std::to_string(*schema.max_length) + ")");
  }

  // This switch covers the content keywords as well as format, because the return also skips
  // validate_content below. Pattern and length checks have already run by then.
  if (!context.format_validation)
    return;
  if (schema.format) {
    const auto check = formats::find_format(*schema.format);
    // A null check means there is no checker for that format name, and the string is then accepted
    // without a diagnostic.
    if (check != nullptr && !check(s))
      report(DiagnosticSeverity::Warning, lsp_types::codes::schema_format.data(),
             "String at " + report.where() + " does not match format '" + *schema.format + "'");
  }
  validate_content(node, s, schema, path, context);
}

// The number a plain scalar's text reads as: an integer (as a float) first, else a float.
std::optional<double> numeric_value(const Node::Scalar& scalar) {
  // Quoted and block scalars have no numeric value here, so a quoted "5" is never compared with
  // minimum or maximum.
  if (scalar.style.kind != yaml_parser::ScalarStyle::Plain)
    return std::nullopt;
  const std::string_view text = scalar.value.view();
  if (const auto integer = scalar_helpers::parse_integer(text))
    return static_cast<double>(*integer);
  return scalar_helpers::parse_float(text);
}

void check_numbers(double v, const schema::JsonSchema& schema, const Reporter& report) {
  // The bound is appended directly after kind, so each kind passed in must end with a space.
  const auto below = [&](const char* kind, double bound) {
    report(DiagnosticSeverity::Error, lsp_types::codes::schema_minimum.data(),
           "Value at " + report.where() + " is below " + kind + bound_text(bound));
  };
  const auto above = [&](const char* kind, double bound) {
    report(DiagnosticSeverity::Error, lsp_types::codes::schema_maximum.data(),
           "Value at " + report.where() + " is above " + kind + bound_text(bound));
  };
  if (schema.minimum) {
    // The boolean flag changes how minimum itself is compared and has no effect without it. With
    // minimum 5, a value of 5 passes when the flag is absent or false and is reported when it is
    // true.
    if (schema.exclusive_minimum_flag.value_or(false)) {
      if (v <= *schema.minimum)
        below("exclusive minimum ", *schema.minimum);
    } else if (v < *schema.minimum) {
      below("minimum ", *schema.minimum);
    }
  }
  if (schema.maximum) {
    if (schema.exclusive_maximum_flag.value_or(false)) {
      if (v >= *schema.maximum)
        above("exclusive maximum ", *schema.maximum);
    } else if (v > *schema.maximum) {
      above("maximum ", *schema.maximum);
    }
  }
  // The numeric exclusive bounds are tested independently of minimum and maximum. With minimum 5
  // and exclusive_minimum 5, a value of 4 is reported twice.
  if (schema.exclusive_minimum && v <= *schema.exclusive_minimum)
    below("exclusive minimum ", *schema.exclusive_minimum);
  if (schema.exclusive_maximum && v >= *schema.exclusive_maximum)
    above("exclusive maximum ", *schema.exclusive_maximum);
  // Zero and negative divisors are skipped, which also rules out division by zero. For 7 and a
  // multipleOf of 2 the quotient 3.5 rounds to 4, and the gap of 0.5 is reported; 6 gives exactly
  // 3 and passes.
  if (schema.multiple_of && *schema.multiple_of > 0) {
    const double q = v / *schema.multiple_of;
    // std::round rounds halves away from zero; an infinite or NaN quotient compares false.
    if (std::fabs(q - std::round(q)) >= kMultipleOfTolerance)
      report(DiagnosticSeverity::Error, lsp_types::codes::schema_multiple_of.data(),
             "Value at " + report.where() + " must be a multiple of " +
                 bound_text(*schema.multiple_of));
  }
}

} // namespace

// Chooses the checks by what the node is: the tag decides on the string keywords, while style and
// text decide on the numeric ones, so the two tests are independent. A scalar that does not read
// as a number passes the numeric keywords silently.
void validate_scalar_constraints(const Node& node, const schema::JsonSchema& schema,
                                 const Path& path, ValidationContext& context) {
  const Reporter report{node, path, context};
  if (const auto* scalar = node.get<Node::Scalar>()) {
    if (scalar->tag() == yaml_parser::schema::kStrTag)
      check_strings(node, scalar->value.view(), schema, path, context, report);
    const bool numeric_keywords = schema.minimum || schema.maximum || schema.exclusive_minimum ||
                                  schema.exclusive_maximum || schema.multiple_of;
    if (numeric_keywords)
      if (const auto v = numeric_value(*scalar))
        check_numbers(*v, schema, report);
  }
  // Outside the scalar branch, so that const also applies to mappings and sequences.
  if (schema.const_value) {
    const std::optional<bool> equal = support::equals_value(node, *schema.const_value);
    // An empty result means the comparison gave no answer; only a definite "not equal" is
    // reported.
    if (equal && !*equal)
      report(DiagnosticSeverity::Error, lsp_types::codes::schema_const.data(),
             "Value at " + report.where() + " must equal " + json::dump(*schema.const_value));
  }
}

} // namespace schema_validation::scalar_constraints
