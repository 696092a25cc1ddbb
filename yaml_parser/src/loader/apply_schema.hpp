// Tag resolution of one loaded node: untagged nodes get a standard tag by the chosen scalar
// schema, and the non-specific tag "!" is replaced. The only failure is a plain scalar of no JSON
// type under the JSON schema.
#pragma once

#include "yaml_parser/load_error.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"
#include "yaml_parser/schema.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace yaml_parser::loader {

/// Resolves `node`'s tag in place (not its children). Aliases are left alone. Allocates only for
/// the error's value.
std::optional<LoadError> apply_schema_to_node(Node& node, ScalarSchema schema,
                                              const LineIndex& line_index);

/// The value of a `JsonSchemaNoMatch`: C0 controls and DEL as \uXXXX, the first 128
/// characters, then "..." when the text was longer.
std::string escape_no_match_value(std::string_view text);

/// A `Pos` for a byte offset of the text (line and column from the line index).
Pos pos_at(const LineIndex& line_index, std::uint32_t offset);

} // namespace yaml_parser::loader
