// JSON text written directly, for the large answers and notifications (diagnostics, outlines)
// whose JSON trees would cost far more to build than the text itself. Objects are written with
// their members in the byte order of their names, as the JSON layer writes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lsp_types/basic.hpp"

namespace lsp_types {

void append_number(std::string& out, std::uint64_t value);
void append_signed(std::string& out, std::int64_t value);
/// {"end":…,"start":…}, each position {"character":…,"line":…} with both clamped to the
/// protocol's largest number.
void append_range(std::string& out, const Range& r);
/// Appends `text` as a JSON string (quotes, escapes; ill-formed UTF-8 replaced by U+FFFD).
void append_json_string(std::string& out, std::string_view text);

} // namespace lsp_types
