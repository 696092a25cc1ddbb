// The name the server's orchestration and the lint checks still use for ASCII case-insensitive
// comparison; the helpers themselves are yaml_parser/ascii.hpp.
#pragma once

#include "yaml_parser/ascii.hpp"

#include <string_view>

namespace text {

/// Whether `a` and `b` are equal once A-Z are mapped to a-z in both.
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return yaml_parser::ascii::equals_ignoring_case(a, b);
}

} // namespace text
