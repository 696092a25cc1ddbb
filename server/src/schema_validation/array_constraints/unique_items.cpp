#include "schema_validation/array_constraints/unique_items.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "schema_validation/support/walk_support.hpp"
#include "json/equal.hpp"

namespace schema_validation::array_constraints {
namespace {

// A hash that gives equal values equal hashes under `json::equal`. Only scalars reach it:
// null, booleans, strings, integers (signed or unsigned storage, equal by value) and floats
// (0.0 and -0.0 are equal; a NaN equals nothing, so its hash does not matter).
std::size_t scalar_hash(const json::Value& value) {
  constexpr std::size_t kInteger = 0x9e3779b97f4a7c15ULL;
  constexpr std::size_t kFloat = 0xc2b2ae3d27d4eb4fULL;
  switch (value.type()) {
  case nlohmann::json::value_t::null:
    return 1;
  case nlohmann::json::value_t::boolean:
    return value.get<bool>() ? 3 : 2;
  case nlohmann::json::value_t::string:
    return std::hash<std::string>{}(value.get_ref<const std::string&>());
  case nlohmann::json::value_t::number_integer:
    // Two's complement bits: a negative value may share a hash with a large unsigned one,
    // which the equality check then tells apart.
    return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(value.get<std::int64_t>())) ^
           kInteger;
  case nlohmann::json::value_t::number_unsigned:
    return std::hash<std::uint64_t>{}(value.get<std::uint64_t>()) ^ kInteger;
  case nlohmann::json::value_t::number_float: {
    double number = value.get<double>();
    if (number == 0)
      number = 0.0; // -0.0 equals 0.0
    return std::hash<double>{}(number) ^ kFloat;
  }
  default:
    return 0;
  }
}

} // namespace

bool has_duplicate_scalars(const Items& items) {
  std::vector<json::Value> values;
  values.reserve(items.size());
  for (const yaml_parser::Node& item : items) {
    if (std::optional<json::Value> value = support::yaml_to_json(item)) {
      values.push_back(std::move(*value));
    }
  }
  if (values.size() < 2)
    return false;
  std::vector<std::pair<std::size_t, std::size_t>> by_hash; // (hash, index into values)
  by_hash.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    by_hash.emplace_back(scalar_hash(values[i]), i);
  std::sort(by_hash.begin(), by_hash.end());
  for (std::size_t start = 0; start < by_hash.size();) {
    std::size_t end = start + 1;
    while (end < by_hash.size() && by_hash[end].first == by_hash[start].first)
      ++end;
    for (std::size_t i = start + 1; i < end; ++i) {
      for (std::size_t j = start; j < i; ++j) {
        if (json::equal(values[by_hash[i].second], values[by_hash[j].second]))
          return true;
      }
    }
    start = end;
  }
  return false;
}

} // namespace schema_validation::array_constraints
