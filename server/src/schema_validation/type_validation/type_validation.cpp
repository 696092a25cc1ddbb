/*
 * Checks a node against the schema's "type" and words the resulting error or advisory. The node's
 * type name is worked out first, then adjusted for plain scalars that YAML 1.1 reads as booleans,
 * and then compared with the schema. A match may still add a warning about how 1.1 tools read the
 * text. A mismatch appends one error and returns false, on which the walk skips its other checks
 * for that node.
 */
#include "schema_validation/type_validation/type_validation.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include "lsp_types/diagnostic_codes.hpp"
#include "scalar_helpers/scalar_helpers.hpp"
#include "schema/type_text.hpp"
#include "schema_validation/support/walk_support.hpp"

namespace schema_validation::type_validation {

using lsp_types::DiagnosticSeverity;
using yaml_parser::Node;

namespace {} // namespace

void emit_yaml11_string_warnings(const Node& node, const Path& path,
                                 std::vector<lsp_types::Diagnostic>& diagnostics,
                                 const yaml_parser::LineIndex& line_index) {
  const auto* scalar = node.get<Node::Scalar>();
  if (scalar == nullptr)
    return;
  const std::string_view value = scalar->value.view();
  if (scalar_helpers::is_yaml11_bool(value)) {
    const std::string canonical(scalar_helpers::yaml11_bool_canonical(value));
    std::string message = "Value at " + support::format_path(path) +
                          " is a string in YAML 1.2 but a boolean in YAML 1.1. Most tools use "
                          "1.1 parsers and will interpret \"";
    message.append(value).append("\" as ").append(canonical).append(". Quote it (\"");
    message.append(value).append("\") or use ").append(canonical).append(".");
    lsp_types::add_diagnostic(
        diagnostics, support::make_diagnostic(
                         support::node_range(line_index, node), DiagnosticSeverity::Warning,
                         std::string(lsp_types::codes::schema_yaml11_boolean), std::move(message)));
    // Stops here so that one value never gets both the boolean and the octal warning.
    return;
  }
  if (scalar_helpers::is_yaml11_octal(value)) {
    // substr(1) drops the leading zero: 0755 is reported as octal 493, and the suggested spelling
    // is 0o755.
    std::string message = "Value at " + support::format_path(path) +
                          " is a string in YAML 1.2 but octal " +
                          std::to_string(scalar_helpers::yaml11_octal_value(value.substr(1))) +
                          " in YAML 1.1. Quote it (\"";
    message.append(value).append("\") or use 0o").append(value.substr(1));
    message += " (YAML 1.2 only).";
    lsp_types::add_diagnostic(
        diagnostics, support::make_diagnostic(
                         support::node_range(line_index, node), DiagnosticSeverity::Warning,
                         std::string(lsp_types::codes::schema_yaml11_octal), std::move(message)));
  }
}

bool validate_type(const Node& node, const schema::JsonSchema& schema, const Path& path,
                   ValidationContext& context) {
  if (!schema.schema_type)
    return true;
  const schema::SchemaType& type = *schema.schema_type;
  std::string_view actual = support::actual_type_name(node);
  const auto* scalar = node.get<Node::Scalar>();
  // Quoted and block scalars are strings under both YAML versions, so the special readings below
  // apply to plain ones alone.
  const bool plain = scalar != nullptr && scalar->style.kind == yaml_parser::ScalarStyle::Plain;

  if (plain) {
    const std::string_view value = scalar->value.view();
    // The reading changes only when the schema accepts "boolean". Under a plain "string" schema,
    // yes stays a string and passes; changing it regardless would turn that into an error.
    if (!context.yaml12 && actual == "string" &&
        support::single_type_or_contains(type, "boolean") && scalar_helpers::is_yaml11_bool(value))
      actual = "boolean";
    if (support::type_matches(actual, type)) {
      // The value is valid, so the result stays true. The warnings carry the two codes that
      // branch_outcome ignores, so they do not make a trial branch fail either.
      if (context.yaml12 && actual == "string" && support::single_type_or_contains(type, "string"))
        emit_yaml11_string_warnings(node, path, context.diagnostics, context.line_index);
      return true;
    }
  } else if (support::type_matches(actual, type)) {
    return true;
  }

  const auto range = support::node_range(context.line_index, node);
  // Reached only after the match above failed, so the schema accepts "boolean" but not "string".
  // For yes under "boolean" this replaces the general message with one that names the spelling to
  // use. Its code is not among those branch_outcome ignores, so it fails a trial branch like any
  // type error.
  if (plain && context.yaml12 && actual == "string" &&
      support::single_type_or_contains(type, "boolean") &&
      scalar_helpers::is_yaml11_bool(scalar->value.view())) {
    const std::string_view value = scalar->value.view();
    std::string message = "Value at " + support::format_path(path) +
                          " does not match type: expected boolean, got string. \"";
    message.append(value).append("\" is not a boolean in YAML 1.2 \u2014 use ");
    message.append(scalar_helpers::yaml11_bool_canonical(value));
    message.append(" instead. (In YAML 1.1, \"").append(value).append("\" was a boolean.)");
    lsp_types::add_diagnostic(
        context.diagnostics,
        support::make_diagnostic(range, DiagnosticSeverity::Error,
                                 std::string(lsp_types::codes::schema_yaml11_boolean_type),
                                 std::move(message)));
    return false;
  }
  // The general case, with the schema's whole type list in the message: 2.5 under "integer" reads
  // "expected integer, got number".
  std::string message = "Value at " + support::format_path(path) +
                        " does not match type: expected " + schema::type_text(type) + ", got ";
  message.append(actual);
  lsp_types::add_diagnostic(context.diagnostics,
                            support::make_diagnostic(range, DiagnosticSeverity::Error,
                                                     std::string(lsp_types::codes::schema_type),
                                                     std::move(message)));
  return false;
}

} // namespace schema_validation::type_validation
