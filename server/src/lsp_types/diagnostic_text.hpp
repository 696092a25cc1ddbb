// Diagnostics written straight to JSON text. A run can publish thousands of diagnostics per edit;
// building a JSON object tree for each one first costs far more than the writing itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lsp_types/diagnostic.hpp"

namespace lsp_types {

/// Appends `text` as a JSON string (quotes, escapes; ill-formed UTF-8 replaced by U+FFFD).
void append_json_string(std::string& out, std::string_view text);

/// The JSON array of `diagnostics`: the same value `to_json(diagnostics)` gives, as text.
std::string diagnostics_json_text(const std::vector<Diagnostic>& diagnostics);

} // namespace lsp_types
