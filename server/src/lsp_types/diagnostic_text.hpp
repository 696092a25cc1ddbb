// Diagnostics written straight to JSON text. A run can publish thousands of diagnostics per edit;
// building a JSON object tree for each one first costs far more than the writing itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "lsp_types/json_writer.hpp"

namespace lsp_types {

/// The JSON array of `diagnostics`: the same value `to_json(diagnostics)` gives, as text.
std::string diagnostics_json_text(const std::vector<Diagnostic>& diagnostics);

} // namespace lsp_types
