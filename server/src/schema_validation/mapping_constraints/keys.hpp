// Reading a mapping's keys for the object keywords: which entries have a scalar key (the only
// ones that name a property) and whether a name is present. Linear scans over the entries, no
// set is built: key counts in real documents are small and the scans allocate nothing.
#pragma once

#include <string_view>

#include "schema_validation/walk/walk.hpp"

namespace schema_validation::mapping_constraints {

/// The key scalar of an entry, or nullptr when the key is an alias, a mapping or a sequence
/// (such entries count as properties but name none).
inline const yaml_parser::Node::Scalar*
scalar_key(const std::pair<yaml_parser::Node, yaml_parser::Node>& entry) {
  return entry.first.get<yaml_parser::Node::Scalar>();
}

/// True when some entry has a scalar key whose loaded text equals `name` byte for byte.
/// O(number of entries).
bool is_present(const Entries& entries, std::string_view name);

} // namespace schema_validation::mapping_constraints
