/*
 * Rules a schema branch out by looking at a mapping's keys and fixed values, without producing
 * diagnostics. The public call starts a recursion at level 0 that checks required names, then
 * const and enum, then the allOf parts, and stops at the first contradiction. Whatever cannot be
 * judged counts as no contradiction, so a false result does not mean that the mapping is valid.
 */
#include "schema_validation/branch_choice.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "schema_validation/support/walk_support.hpp"

namespace schema_validation {

namespace {

using yaml_parser::Node;

// allOf parts are followed this many levels; a "$ref" cycle through allOf stops there.
constexpr unsigned kAllOfLevels = 8;

// Keys that are not scalars are passed over, and the first match wins if a key is repeated. The
// pointer refers into `mapping` and lives no longer than it.
const Node* value_of(const Node::Mapping& mapping, std::string_view key) {
  for (const auto& [k, v] : mapping.entries)
    if (const auto* scalar = k.get<Node::Scalar>(); scalar != nullptr && scalar->value == key)
      return &v;
  return nullptr;
}

// An empty optional from either comparison means the value could not be compared, which is kept
// apart from a definite mismatch.
bool fails_fixed_value(const schema::JsonSchema& property, const Node& value) {
  if (property.const_value) {
    const std::optional<bool> equal = support::equals_value(value, *property.const_value);
    if (equal && !*equal)
      return true;
  }
  if (property.enum_values && property.enum_values->is_array()) {
    const std::optional<bool> found = support::equals_some(value, *property.enum_values);
    if (found && !*found)
      return true;
  }
  return false;
}

bool contradicts_at(const schema::JsonSchema& branch, const Node::Mapping& mapping,
                    std::optional<std::string_view> skipped, unsigned level) {
  if (branch.required)
    for (const std::string& name : *branch.required)
      if (value_of(mapping, name) == nullptr)
        return true;
  if (branch.properties) {
    for (const auto& [key, value] : mapping.entries) {
      const auto* scalar = key.get<Node::Scalar>();
      if (scalar == nullptr || (skipped && scalar->value == *skipped))
        continue;
      const auto it = branch.properties->find(std::string(scalar->value.view()));
      if (it != branch.properties->end() && it->second != nullptr &&
          fails_fixed_value(*it->second, value))
        return true;
    }
  }
  // Parts down to level 8 are examined, but the allOf of a part at level 8 is not followed, which
  // ends a cycle.
  if (branch.all_of && level < kAllOfLevels)
    for (const auto& part : *branch.all_of)
      if (part != nullptr && contradicts_at(*part, mapping, skipped, level + 1))
        return true;
  return false;
}

} // namespace

bool contradicts(const schema::JsonSchema& branch, const Node::Mapping& mapping,
                 std::optional<std::string_view> skipped) {
  return contradicts_at(branch, mapping, skipped, 0);
}

} // namespace schema_validation
