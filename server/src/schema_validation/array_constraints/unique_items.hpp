// The duplicate test of uniqueItems: do two scalar items of a sequence convert to equal JSON
// values? Collections, aliases and scalars that do not convert take no part.
#pragma once

#include "schema_validation/walk/walk.hpp"

namespace schema_validation::array_constraints {

/// True when two items convert (`yaml_to_json`) to values that are equal by strict JSON
/// equality (an integer never equals a float). O(n log n) in the number of items: values are
/// grouped by a hash that agrees with that equality, and only equal hashes are compared.
bool has_duplicate_scalars(const Items& items);

} // namespace schema_validation::array_constraints
