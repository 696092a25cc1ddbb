/*
 * Scans entries in order and stops at the first match, so a duplicate key does not change the
 * answer.
 */
#include "schema_validation/mapping_constraints/keys.hpp"

namespace schema_validation::mapping_constraints {

bool is_present(const Entries& entries, std::string_view name) {
  for (const auto& entry : entries) {
    const auto* key = scalar_key(entry);
    if (key != nullptr && key->value.view() == name)
      return true;
  }
  return false;
}

} // namespace schema_validation::mapping_constraints
