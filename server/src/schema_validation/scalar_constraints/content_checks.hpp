// contentEncoding, contentMediaType and contentSchema of a string scalar: decode the text, check
// a JSON media type, and validate the decoded text, loaded as YAML, against the content schema
// with a walk of its own.
#pragma once

#include <string_view>

#include "schema/model.hpp"
#include "schema_validation/walk/walk.hpp"
#include "yaml_parser/node.hpp"

namespace schema_validation::scalar_constraints {

/// Does nothing unless one of the three keywords is present. Diagnostics (all Warnings, plus
/// whatever the content's own walk finds) go on `node`'s range; those found inside the content
/// carry positions in the decoded text.
void validate_content(const yaml_parser::Node& node, std::string_view text,
                      const schema::JsonSchema& schema, const Path& path,
                      ValidationContext& context);

} // namespace schema_validation::scalar_constraints
