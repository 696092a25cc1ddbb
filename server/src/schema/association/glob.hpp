// File patterns of the `schemas` setting and of the schema catalog, matched against the path of
// a document URI ("/" first, percent-escapes kept). Only "*" (a run without "/") and "**" (any
// run; a "/" right after it is consumed with it) are special; every other byte is literal and
// compared case-sensitively. No "?", no classes, no braces, no escapes.
#pragma once

#include <string_view>

namespace schema::association {

/// Whether the whole `path` matches the whole `pattern`, byte by byte:
/// - "*" not followed by another "*" matches a run of path bytes without "/", possibly empty;
/// - "**" matches any run, "/" included; "**/" also consumes its "/", so the rest of the pattern
///   may start anywhere in the path ("**/a.yml" matches "/a.yml", "/x/a.yml" and "/xa.yml");
///   a third star right after "**" is a single "*";
/// - the empty pattern matches only the empty path.
/// Same answers as trying every run by backtracking, but time O(pattern bytes x path bytes)
/// whatever the stars, and memory O(path bytes) (no allocation for paths under 256 bytes).
/// Pure; thread-safe.
bool glob_matches_inner(std::string_view pattern, std::string_view path);

} // namespace schema::association
