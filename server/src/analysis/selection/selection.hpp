// Selection ranges: for each requested position, the chain of ever larger syntactic ranges around
// it (scalar or key, entry, item, collection, ..., document root) that an editor walks to grow a
// selection. Every range of a chain contains the position and the range before it, and no range
// repeats the one before it. Ranges end where the node's content ends (see common/extent.hpp).
#pragma once

#include <cstdint>
#include <vector>

#include "lsp_types/basic.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace analysis::selection {

/// The chain for one position, innermost first; never empty. A position between the children
/// of a collection (a blank line between entries) gets the collections that hold it; one
/// outside every root gets the empty range at the position alone.
struct SelectionRange {
  std::vector<lsp_types::Range> ranges;
  friend bool operator==(const SelectionRange&, const SelectionRange&) = default;
};

/// Exactly one chain per position, in the order of `positions` (editor positions in the unit of
/// `index`, the line index of the text the documents were loaded from). O(positions x depth x
/// entries on the path).
std::vector<SelectionRange> selection_ranges(const std::vector<yaml_parser::Document>& documents,
                                             const yaml_parser::LineIndex& index,
                                             const std::vector<lsp_types::Position>& positions);

/// Appends, innermost first, the spans inside `node` that hold byte `offset`: a scalar or alias
/// its own, a mapping the key or value holding it (and what lies inside that) and then the
/// entry, a sequence the item (and what lies inside it). The collection's own span is not
/// appended. A span holds an offset from its start up to and including its content end.
void collect_ancestor_spans(const yaml_parser::Node& node, std::uint32_t offset,
                            std::vector<yaml_parser::Span>& spans, std::string_view text);

} // namespace analysis::selection
