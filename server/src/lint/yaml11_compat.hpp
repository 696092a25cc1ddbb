// The YAML 1.1 compatibility check: plain scalars that a YAML 1.1 reader would take for a boolean
// ("yaml11Boolean", Warning) or an octal number ("yaml11Octal", Information) while YAML 1.2
// reads them as strings. Quoted and block scalars are left alone. Run only in YAML 1.2 mode.
#pragma once

#include <cstddef>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/node.hpp"

namespace lint::yaml11_compat {

/// Appends the diagnostics of `node` and everything up to 100 levels below it (keys included,
/// each key before its value); `depth` is the level of `node`. Ranges stay on the scalar's first
/// line, from its start column to its end column.
void collect_yaml11_diagnostics(const yaml_parser::Node& node,
                                std::vector<lsp_types::Diagnostic>& out, std::size_t depth,
                                const yaml_parser::LineIndex& index);

/// Whether `node` is a plain scalar the check reports.
bool is_reported(const yaml_parser::Node& node);

/// The diagnostic of `node`, a scalar the check reports, positioned through `cursor`.
lsp_types::Diagnostic scalar_diagnostic(const yaml_parser::Node& node,
                                        lsp_types::PositionCursor& cursor);

} // namespace lint::yaml11_compat
