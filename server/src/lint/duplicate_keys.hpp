// The duplicate-key check: within one mapping, every key whose text an earlier key of the same
// mapping already had is reported. Scalar keys compare by their loaded value, alias keys as "*"
// and the name; collection keys are never compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/node.hpp"

namespace lint::duplicate_keys {

/// Appends a "duplicateKey" diagnostic ("Duplicate key: '<key>'", the key shortened past 100
/// bytes) with `severity` (LSP number, 1 or 2) for each repeated key in `node` and every node up
/// to 100 levels below it; `depth` is the level of `node` (0 for a document root). The range
/// starts at the key and stays on its first line. Recursion is bounded by the depth limit.
void check_node_for_duplicate_keys(const yaml_parser::Node& node,
                                   std::vector<lsp_types::Diagnostic>& out, std::uint32_t severity,
                                   std::size_t depth, const yaml_parser::LineIndex& index);

} // namespace lint::duplicate_keys
