// Limits of the JSON layer. Each one refuses input with an error value; nothing is cut silently.
#pragma once

#include <cstddef>

namespace json::limits {

/// Depth bound `json::parse` uses when the caller names none. The depth of a value is the number
/// of arrays and objects around it (the root is at depth 0); a text holding a value deeper than
/// this is refused with `ParseErrorKind::TooDeep`. Copying, dumping and destroying a value
/// recurse once per level, so this keeps them far away from the end of a thread's stack.
inline constexpr std::size_t default_max_depth = 512;

/// Longest "last read" excerpt of the input kept in a parse error message, in bytes; longer
/// excerpts keep their end (where the error is) behind "...".
inline constexpr std::size_t max_error_excerpt_bytes = 64;

} // namespace json::limits
