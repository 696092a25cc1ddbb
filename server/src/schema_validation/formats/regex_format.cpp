// "regex": the text must compile the way a schema pattern would, but it is compiled on every
// call rather than through the per-thread cache, so format checks never grow it.
#include "schema_validation/formats/formats.hpp"
#include "schema_validation/support/limits.hpp"
#include "schema_validation/support/regex.hpp"

namespace schema_validation::formats {

bool is_valid_regex(std::string_view text) {
  return text.size() <= support::kMaxPatternBytes && support::compile_regex(text).has_value();
}

} // namespace schema_validation::formats
