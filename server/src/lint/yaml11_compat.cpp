/*
 * Finds plain scalars whose meaning differs between YAML 1.1 and 1.2 and words a diagnostic for
 * each. The test and the building of the diagnostic are separate steps, so a caller with its own
 * walk can note nodes first and build later. The collecting function joins both in a single walk,
 * with one cursor carried from scalar to scalar.
 */
#include "lint/yaml11_compat.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "lint/lint_support.hpp"
#include "lsp_types/diagnostic_codes.hpp"
#include "scalar_helpers/scalar_helpers.hpp"

namespace lint::yaml11_compat {

namespace {

using yaml_parser::Node;

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  out.append(text);
  out.push_back('"');
  return out;
}

std::string boolean_message(std::string_view text) {
  // The canonical form serves twice: as the value a 1.1 parser will read and as the suggested
  // replacement.
  const std::string_view canonical = scalar_helpers::yaml11_bool_canonical(text);
  const std::string q = quoted(text);
  std::string out = q;
  out += " is a boolean in YAML 1.1 but a string in YAML 1.2. Most tools use 1.1 parsers and will "
         "interpret this as ";
  out += canonical;
  out += ". Quote it (";
  out += q;
  out += ") or use ";
  out += canonical;
  out += ".";
  return out;
}

// `text` must not be empty, since `substr(1)` throws on an empty view. The first character is
// dropped and the rest reused: "0644" gives the digits "644" and the suggestion 0o644.
std::string octal_message(std::string_view text) {
  const std::string_view digits = text.substr(1);
  const std::string q = quoted(text);
  std::string out = q;
  out += " is octal ";
  out += std::to_string(scalar_helpers::yaml11_octal_value(digits));
  out += " in YAML 1.1 but the string ";
  out += q;
  out += " in YAML 1.2. Quote it (";
  out += q;
  out += ") or use 0o";
  out += digits;
  out += " (YAML 1.2 only).";
  return out;
}

} // namespace

bool is_reported(const Node& node) {
  const auto* scalar = node.get<Node::Scalar>();
  if (scalar == nullptr || scalar->style.kind != yaml_parser::ScalarStyle::Plain)
    return false;
  const std::string_view text = scalar->value;
  return scalar_helpers::is_yaml11_bool(text) || scalar_helpers::is_yaml11_octal(text);
}

// Call only for a node that `is_reported` accepted: the scalar pointer is dereferenced untested,
// and whatever is not a boolean is worded as an octal.
lsp_types::Diagnostic scalar_diagnostic(const Node& node, lsp_types::PositionCursor& cursor) {
  const auto& scalar = *node.get<Node::Scalar>();
  const std::string_view text = scalar.value;
  if (scalar_helpers::is_yaml11_bool(text))
    return lsp_types::make_diagnostic(
        single_line_range(cursor, scalar.loc), lsp_types::DiagnosticSeverity::Warning,
        std::string(lsp_types::codes::yaml11_boolean), boolean_message(text));
  return lsp_types::make_diagnostic(
      single_line_range(cursor, scalar.loc), lsp_types::DiagnosticSeverity::Information,
      std::string(lsp_types::codes::yaml11_octal), octal_message(text));
}

void collect_yaml11_diagnostics(const Node& node, std::vector<lsp_types::Diagnostic>& out,
                                std::size_t depth, const yaml_parser::LineIndex& index) {
  // Scalars are met in text order: their positions are counted on from the previous one.
  lsp_types::PositionCursor cursor(index);
  walk_tree(node, depth, [&](const Node& visited, const auto& down) {
    // Mappings and sequences only pass the walk on. An alias ends here too, as `children` enters
    // nothing for it, so the anchored node is not reported again through its aliases.
    if (!visited.is<Node::Scalar>()) {
      down.children(visited);
      return;
    }
    if (is_reported(visited))
      lsp_types::add_diagnostic(out, scalar_diagnostic(visited, cursor));
  });
}

} // namespace lint::yaml11_compat
