/*
 * Typed reads of a JSON value that answer with an empty optional or a null pointer when the type
 * does not fit. Each function checks the stored type before calling nlohmann's getters, which
 * would otherwise throw or convert.
 */
#include "json/value.hpp"

#include <nlohmann/json.hpp>

namespace json {

std::optional<NumberKind> number_kind(const Value& value) {
  switch (value.type()) {
  case Value::value_t::number_unsigned:
    return NumberKind::NonNegativeInteger;
  case Value::value_t::number_integer:
    // The parser stores "5" as unsigned, but values built in code use the signed slot for
    // positive numbers too: the sign decides, not the storage.
    return value.get<std::int64_t>() < 0 ? NumberKind::NegativeInteger
                                         : NumberKind::NonNegativeInteger;
  case Value::value_t::number_float:
    return NumberKind::Float;
  default:
    return std::nullopt;
  }
}

std::optional<std::uint64_t> as_count(const Value& value) {
  // Must come first: is_number_integer() is also true for unsigned storage, and reading 2^63 or
  // more through std::int64_t would give a negative number and lose the count.
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>();
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v >= 0) {
      return static_cast<std::uint64_t>(v);
    }
  }
  return std::nullopt;
}

// Integers beyond 2^53 can lose precision: 9007199254740993 becomes 9007199254740992.
std::optional<double> as_double(const Value& value) {
  switch (value.type()) {
  case Value::value_t::number_unsigned:
    return static_cast<double>(value.get<std::uint64_t>());
  case Value::value_t::number_integer:
    return static_cast<double>(value.get<std::int64_t>());
  case Value::value_t::number_float:
    return value.get<double>();
  default:
    return std::nullopt;
  }
}

// The result points into `object`, so it dangles once that member is erased or the object
// destroyed.
const Value* find_member(const Value& object, std::string_view key) {
  if (!object.is_object())
    return nullptr;
  const auto it = object.find(key);
  return it != object.end() ? &*it : nullptr;
}

const std::string* find_string_member(const Value& object, std::string_view key) {
  const Value* v = find_member(object, key);
  // The type test guards get_ref, which throws on a value that is not a string.
  return v != nullptr && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

} // namespace json
