// The one place where message text becomes JSON and JSON becomes text: a guarded parse that
// refuses over-deep nesting before the recursive library sees it and never throws, and a dump
// that never throws on invalid UTF-8.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lsp {

/// True when arrays and objects in `text` nest deeper than `max_depth` (brackets inside strings
/// do not count). Does not validate the text otherwise. O(text.size()), no allocation.
bool nesting_exceeds(std::string_view text, std::size_t max_depth);

/// Parses a message body, which it consumes: the buffer of a long body becomes the value of its
/// longest string (the document's text of a didOpen or a full didChange), so that text is never
/// held twice. Absent when the text is not one valid JSON value (including invalid UTF-8 in
/// strings) or nests deeper than limits::max_json_depth. Never throws, except std::bad_alloc.
std::optional<nlohmann::json> parse_json(std::string text);

/// Compact JSON text of `value`; bytes that are not valid UTF-8 inside strings become U+FFFD.
std::string dump_json(const nlohmann::json& value);

} // namespace lsp
