// How a schema's "type" is shown to the user: hover, completion details and type errors all
// name it the same way.
#pragma once

#include <string>

#include "schema/model.hpp"

namespace schema {

/// The type's name, or its names joined with " | " ("string | null").
std::string type_text(const SchemaType& type);

} // namespace schema
