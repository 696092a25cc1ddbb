// Joining a "$ref" or "$id" onto a base URI. Pure text in, text out; no I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace schema {

/// `reference` exactly as written when it parses as an absolute URL on its own (not
/// normalized); otherwise, with a base that parses as an absolute URL, the reference resolved
/// against it by the URL Standard and written out ("defs.json" onto "https://h/a/s.json" gives
/// "https://h/a/defs.json"; the base's fragment is never carried over); otherwise nothing (no
/// base, a base that is not a URL, or a join that fails). No percent-decoding. O(lengths).
std::optional<std::string> resolve_uri(std::optional<std::string_view> base,
                                       std::string_view reference);

} // namespace schema
