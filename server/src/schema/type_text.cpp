/*
 * Renders a type for display: a single name is returned unchanged, several are joined in stored
 * order, and an empty list gives an empty string.
 */
#include "schema/type_text.hpp"

namespace schema {

std::string type_text(const SchemaType& type) {
  if (const auto* single = std::get_if<SchemaType::Single>(&type.value))
    return single->name;
  std::string out;
  for (const auto& name : std::get<SchemaType::Multiple>(type.value).names) {
    if (!out.empty())
      out += " | ";
    out += name;
  }
  return out;
}

} // namespace schema
