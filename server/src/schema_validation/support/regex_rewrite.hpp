// Turning the escapes and group syntax that JSON Schema patterns commonly use (written for
// ECMA-262 engines) into the spelling RE2 and PCRE2 read. Only spelling changes: a construct RE2
// cannot run (lookaround, backreferences) is left as it is for the backtracking engine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace schema_validation::support {

/// `pattern` with `\uXXXX`, `\u{X...}` and `\UXXXXXXXX` written as `\x{...}` (a high and low
/// surrogate escape in a row become one code point), ECMA-262's Unicode property names in
/// `\p{...}` and `\P{...}` as the engines' short ones (`\p{Letter}` and
/// `\p{General_Category=Letter}` as `\p{L}`, `\p{Script=Greek}` as `\p{Greek}`) and
/// `(?<name>` as `(?P<name>`. Escaped backslashes are respected, and inside a character class
/// only the escapes are rewritten. Malformed escapes are left alone for the engines to refuse.
/// Nothing when no change is needed, so the common case allocates nothing. O(length).
std::optional<std::string> rewrite_pattern(std::string_view pattern);

} // namespace schema_validation::support
