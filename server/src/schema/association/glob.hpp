// File patterns of the `schemas` setting and of the schema catalog, matched against the path of
// a document URI ("/" first, percent-escapes kept). Only "*" (no "/") and "**" (anything) are
// special; everything else is literal and case-sensitive.
#pragma once

#include <string_view>

namespace schema::association {

/// Whether the whole `path` matches the whole `pattern`. Time at most proportional to
/// pattern length times path length, whatever the number of stars.
bool glob_matches_inner(std::string_view pattern, std::string_view path);

} // namespace schema::association
