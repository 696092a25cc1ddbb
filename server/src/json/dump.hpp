// Writing a value as JSON text, compact or pretty. Never throws: ill-formed UTF-8 in a string
// (which `json::parse` never produces, but values built in code may hold) is written as U+FFFD.
#pragma once

#include "json/value.hpp"

#include <string>

namespace json {

/// Compact text, no whitespace: {"a":[1,2.5,"x"],"b":null}. Members in key byte order; non-ASCII
/// characters written as UTF-8, not escaped; floats in the shortest form that reads back the
/// same, always with a fraction or exponent (1.0, -0.0, 1e+300); NaN and infinities as null.
std::string dump(const Value& value);

/// Pretty text with an indent of two spaces: each element or member on its own line, a member
/// as the quoted key, ": " and the value; empty containers as [] and {}. No final line break.
std::string dump_pretty(const Value& value);

} // namespace json
