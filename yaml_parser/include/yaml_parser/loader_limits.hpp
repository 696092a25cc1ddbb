// The loader's limits for `loader::load`. Each value itself passes; one more ends the load with
// its `LoadError`.
#pragma once

#include <cstddef>

namespace yaml_parser::loader {

/// Collections open at once in one document; the next start fails with NestingDepthLimit.
inline constexpr std::size_t kMaxNestingDepth = 512;
/// Distinct anchor names in one document; the next new name fails with AnchorCountLimit.
inline constexpr std::size_t kMaxAnchors = 10000;
/// Nodes counted by alias expansion in one document (only when aliases are expanded).
inline constexpr std::size_t kMaxExpandedNodes = 1000000;

} // namespace yaml_parser::loader
