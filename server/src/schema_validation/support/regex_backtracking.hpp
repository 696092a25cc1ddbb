// The backtracking engine behind `Regex` (PCRE2), for the schema patterns RE2 refuses. Private
// to regex.cpp: everything else goes through `compile_regex` and `get_regex`.
#pragma once

#include <optional>
#include <string_view>

#include "schema_validation/support/regex.hpp"

namespace schema_validation::support {

/// Compiles an already rewritten pattern with PCRE2 in its ECMA-262-like settings (UTF, "$" only
/// at the end, "[]" and "[^]" as in ECMA-262, invalid UTF-8 in a text never matching a
/// character). `std::nullopt` on a compile error or a program over `kMaxProgramBytes`.
std::optional<Regex> compile_backtracking(std::string_view source);

/// One unanchored search under the match, depth and heap limits of limits.hpp; `undecided` when
/// one of them, or any other matching error, stops it.
SearchResult search_backtracking(const pcre2_real_code_8& code, std::string_view text);

/// Bytes of the compiled pattern.
std::size_t backtracking_program_bytes(const pcre2_real_code_8& code);

} // namespace schema_validation::support
