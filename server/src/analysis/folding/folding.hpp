// Folding ranges: one fold per mapping entry whose value spans lines, from the key's line, and
// one per sequence item that spans lines, from its dash's line, so that folding leaves the key or
// the dash in sight; a region per document root when a text holds several documents (a lone
// root is not folded: "fold all" would leave one line); one per run of comment lines. A fold ends
// on the last line of its content, never on the line where the next sibling starts, and a fold
// never covers a single line.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace analysis::folding {

enum class FoldingRangeKind : std::uint8_t { Comment, Region };

/// The protocol's FoldingRange: 0-based lines, `start_line` < `end_line`; no characters.
struct FoldingRange {
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::optional<FoldingRangeKind> kind; ///< none for mappings and sequences
  friend bool operator==(const FoldingRange&, const FoldingRange&) = default;
};

/// The folds of a text: node folds in document order (an entry or item before those inside
/// it), then comment folds. `index` is the line index of the whole text the documents were
/// loaded from (its source is scanned for comments). No documents: no folds at all, not even for
/// comments. O(nodes + text).
std::vector<FoldingRange> folding_ranges(const std::vector<yaml_parser::Document>& documents,
                                         const yaml_parser::LineIndex& index);

/// Appends the folds of the entries and items inside `node`, parents first (`node` itself gets
/// none).
void collect_node_folds(const yaml_parser::Node& node, std::vector<FoldingRange>& folds,
                        const yaml_parser::LineIndex& index);

/// Appends one `Comment` fold per run of two or more comment lines that follow each other
/// directly (a blank line or a line of content without a comment ends a run).
void collect_comment_folds(const yaml_parser::LineIndex& index, std::vector<FoldingRange>& folds);

} // namespace analysis::folding
