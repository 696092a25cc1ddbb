// The code points that debug texts escape as \u{...}: the Unicode general categories Cc, Cf, Cs,
// Co, Cn, Zl, Zp and Zs (except the space) together with every Grapheme_Extend character. The
// table itself is generated (unicode_tables.cpp says how); this header only declares it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yaml_parser::node {

// The table is Unicode 15.0.0; Debian 12's libunistring is Unicode 14.0.0 (4,447 code points
// answer differently), and the parser takes no outside library for it.

/// An inclusive range of code points.
struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

/// Sorted, disjoint, not adjacent.
extern const CodePointRange kNotPrintableRanges[];
extern const std::size_t kNotPrintableRangeCount;

/// Whether a debug text escapes `cp`. O(log ranges).
bool is_debug_escaped(std::uint32_t cp);

} // namespace yaml_parser::node
