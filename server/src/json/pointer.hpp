// JSON Pointer lookup (RFC 6901) into a value, as the targets of "$ref" fragments are found.
// No percent-decoding: "a%20b" names the member "a%20b". Never throws.
#pragma once

#include "json/value.hpp"

#include <string_view>

namespace json {

/// The value `pointer` names inside `root`, or nullptr when it names nothing. "" is `root`
/// itself; otherwise the pointer is "/"-separated reference tokens in which "~1" stands for "/"
/// and "~0" for "~" (any other "~" makes the pointer name nothing). A token selects an object
/// member by its exact key bytes, or an array element by a decimal index without sign or
/// leading zero ("0", "7", not "07" or "+7"); "-" (one past the end) never resolves. The result
/// points into `root` and lives as long as it is unchanged. O(length of pointer + members
/// searched); allocates only for tokens holding "~".
const Value* find_pointer(const Value& root, std::string_view pointer);

} // namespace json
