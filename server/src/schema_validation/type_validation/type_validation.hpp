// The "type" keyword of the validation walk, with the YAML 1.1 readings of plain scalars: in
// YAML 1.1 mode a plain yes/on/off satisfies "boolean"; in YAML 1.2 mode such texts and
// leading-zero octals that satisfy "string" get a Warning, because 1.1 tools read them otherwise.
#pragma once

#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "schema/model.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/node.hpp"

namespace schema_validation::type_validation {

/// True when validation of `node` goes on; false when a type Error ("schemaType" or
/// "schemaYaml11BooleanType") was appended. No "type" in the schema: true.
bool validate_type(const yaml_parser::Node& node, const schema::JsonSchema& schema,
                   const Path& path, ValidationContext& context);

/// For a scalar whose text YAML 1.1 reads as a boolean or an octal number: at most one Warning
/// ("schemaYaml11Boolean" or "schemaYaml11Octal") on the node's range. Nothing otherwise.
void emit_yaml11_string_warnings(const yaml_parser::Node& node, const Path& path,
                                 std::vector<lsp_types::Diagnostic>& diagnostics,
                                 const yaml_parser::LineIndex& line_index);

} // namespace schema_validation::type_validation
