// Diagnostics written straight to JSON text. A run can publish thousands of diagnostics per edit;
// building a JSON object tree for each one first costs far more than the writing itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "lsp_types/json_writer.hpp"

namespace lsp_types {

/// The JSON array of `diagnostics`: the same value `to_json(diagnostics)` gives, as text.
std::string diagnostics_json_text(const std::vector<Diagnostic>& diagnostics);
/// The same appended to `out` (which the caller has reserved: a message is written once).
void append_diagnostics_json(std::string& out, const std::vector<Diagnostic>& diagnostics);
/// A size that the JSON text of `diagnostics` rarely exceeds (only escapes make it longer):
/// reserving it writes the text without growing the buffer.
std::size_t diagnostics_json_size_hint(const std::vector<Diagnostic>& diagnostics);

} // namespace lsp_types
