#include "schema_validation/scalar_constraints/number_text.hpp"

#include <charconv>
#include <cmath>

namespace schema_validation::scalar_constraints {

std::string bound_text(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  // Fixed notation with no precision asks for the shortest text that round-trips; the largest
  // double written this way is 309 digits long.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc())
    return std::to_string(value);
  return std::string(buffer, result.ptr);
}

} // namespace schema_validation::scalar_constraints
