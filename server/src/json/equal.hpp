// Strict JSON value equality, the one used by "enum", "const" and "uniqueItems": unlike
// nlohmann's operator==, an integer never equals a float (1 vs 1.0, 0 vs -0.0).
#pragma once

#include "json/value.hpp"

namespace json {

/// True when `a` and `b` are the same JSON value: null equals null; booleans by value; strings
/// byte for byte; integers by mathematical value whatever their storage (signed or unsigned);
/// floats by IEEE comparison (so 0.0 equals -0.0 and NaN equals nothing); an integer never
/// equals a float; arrays element by element in order; objects by the same set of keys with
/// equal values. Iterative (no recursion, whatever the nesting); O(size of the smaller value).
bool equal(const Value& a, const Value& b);

} // namespace json
