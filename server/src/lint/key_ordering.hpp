// The key-order check: in each mapping, every scalar key that sorts before some earlier key
// (byte order, not a locale collation) is reported. Null keys, alias keys and collection keys
// take no part; equal keys are not reported.
#pragma once

#include <cstddef>
#include <vector>

#include "lsp_types/diagnostic.hpp"
#include "yaml_parser/node.hpp"

namespace lint::key_ordering {

/// Appends "mapKeyOrder" Warnings ("Key '<key>' is out of alphabetical order", never shortened,
/// over the key's span) for `node` and every mapping up to 100 levels below it; `depth` is the
/// level of `node`. Values are examined, keys are not searched inside.
void check_yaml_ordering(const yaml_parser::Node& node, std::vector<lsp_types::Diagnostic>& out,
                         std::size_t depth, const yaml_parser::LineIndex& index);

} // namespace lint::key_ordering
