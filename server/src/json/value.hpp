// The JSON value type of the whole server and the kind of a JSON number. Objects keep their
// members sorted by key in byte order (std::map), so every walk over an object sees ascending
// keys. This header only forward-declares nlohmann::json; include parse.hpp or
// <nlohmann/json.hpp> to work with the members of a value.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace json {

/// A JSON value: null, boolean, number, string, array or object (members sorted by key bytes).
/// Numbers produced by `json::parse` keep the form they were written in (see `NumberKind`).
using Value = nlohmann::json;

/// The form a number was written in. Integers and floats are never equal (`json::equal`).
enum class NumberKind : std::uint8_t {
  NonNegativeInteger, ///< digits only, at most 2^64 - 1
  NegativeInteger,    ///< "-" and digits, fits in 64 signed bits; "-0" is a Float
  Float,              ///< fraction, exponent, "-0", or an integer too wide for 64 bits
};

/// The kind of a number; nothing for any other value. An integer built in code with a signed
/// type counts by its sign, so `Value(5)` is a NonNegativeInteger like the text "5".
std::optional<NumberKind> number_kind(const Value& value);

/// The value of a non-negative integer (a count); nothing for floats (even 5.0), negative
/// integers and non-numbers.
std::optional<std::uint64_t> as_count(const Value& value);

/// Any number as a 64-bit float: a float unchanged, an integer rounded to the nearest double.
/// Nothing for non-numbers.
std::optional<double> as_double(const Value& value);

/// The member `key` of an object; null for a missing member or a value that is no object.
const Value* find_member(const Value& object, std::string_view key);

/// The member `key` of an object when it is a string; null otherwise.
const std::string* find_string_member(const Value& object, std::string_view key);

} // namespace json
