// How numeric bounds appear in diagnostic messages: the shortest decimal text that reads back
// as the same 64-bit float, never with an exponent, and without a fraction for whole values.
#pragma once

#include <string>

namespace schema_validation::scalar_constraints {

/// 5 → "5", 0.1 → "0.1", 2.5 → "2.5", 1e21 → "1" and 21 zeros; infinities "inf"/"-inf".
std::string bound_text(double value);

} // namespace schema_validation::scalar_constraints
