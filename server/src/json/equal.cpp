#include "json/equal.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace json {

namespace {

using Type = Value::value_t;

bool is_integer(Type t) { return t == Type::number_integer || t == Type::number_unsigned; }

// Integers stored as signed and as unsigned meet here: the parser stores "5" unsigned, code
// that builds a value usually stores 5 signed.
bool integers_equal(const Value& a, const Value& b) {
  const bool a_unsigned = a.type() == Type::number_unsigned;
  const bool b_unsigned = b.type() == Type::number_unsigned;
  if (a_unsigned && b_unsigned) {
    return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  }
  if (!a_unsigned && !b_unsigned) {
    return a.get<std::int64_t>() == b.get<std::int64_t>();
  }
  const Value& u = a_unsigned ? a : b;
  const Value& s = a_unsigned ? b : a;
  const auto signed_value = s.get<std::int64_t>();
  return signed_value >= 0 && static_cast<std::uint64_t>(signed_value) == u.get<std::uint64_t>();
}

// Equality of two values at least one of which is not an array or object.
bool scalars_equal(const Value& a, const Value& b) {
  const Type ta = a.type();
  const Type tb = b.type();
  if (is_integer(ta) && is_integer(tb)) {
    return integers_equal(a, b);
  }
  if (ta != tb) {
    return false;
  }
  switch (ta) {
  case Type::null:
    return true;
  case Type::boolean:
    return a.get<bool>() == b.get<bool>();
  case Type::string:
    return *a.get_ptr<const Value::string_t*>() == *b.get_ptr<const Value::string_t*>();
  case Type::number_float:
    return a.get<double>() == b.get<double>();
  case Type::binary:
    return *a.get_ptr<const Value::binary_t*>() == *b.get_ptr<const Value::binary_t*>();
  default: // discarded values equal nothing
    return false;
  }
}

} // namespace

bool equal(const Value& a, const Value& b) {
  if (!a.is_structured() || !b.is_structured()) {
    return scalars_equal(a, b);
  }
  // Pairs of containers still to compare; scalars are compared on the spot.
  std::vector<std::pair<const Value*, const Value*>> pending;
  pending.emplace_back(&a, &b);
  const auto step = [&pending](const Value& x, const Value& y) {
    if (x.is_structured() && y.is_structured()) {
      pending.emplace_back(&x, &y);
      return true;
    }
    return scalars_equal(x, y);
  };
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x->type() != y->type() || x->size() != y->size()) {
      return false;
    }
    if (x->is_array()) {
      const auto& xs = *x->get_ptr<const Value::array_t*>();
      const auto& ys = *y->get_ptr<const Value::array_t*>();
      for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!step(xs[i], ys[i])) {
          return false;
        }
      }
    } else {
      // Both maps are sorted by key, so equal key sets line up member by member.
      const auto& xs = *x->get_ptr<const Value::object_t*>();
      const auto& ys = *y->get_ptr<const Value::object_t*>();
      for (auto xi = xs.begin(), yi = ys.begin(); xi != xs.end(); ++xi, ++yi) {
        if (xi->first != yi->first || !step(xi->second, yi->second)) {
          return false;
        }
      }
    }
  }
  return true;
}

} // namespace json
