// Selection ranges: for a byte offset, the chain of ever larger syntactic spans around it (scalar
// or key, entry, item, collection, ..., document root) that an editor walks to grow a selection.
// Every span of a chain contains the offset and the span before it, and no span repeats the one
// before it. Spans end where the node's content ends (see common/extent.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace analysis::selection {

/// The chain for byte `offset` of `text` (the text the documents were loaded from), innermost
/// first: every span holds the offset (from its start up to and including its end), holds the
/// span before it and differs from it. An offset between the children of a collection (a blank
/// line between entries) gets the collections that hold it; one outside every root gets an
/// empty chain. O(depth x log of the children on the path), whatever the text before the offset.
std::vector<yaml_parser::Span> selection_chain(std::span<const yaml_parser::Document> documents,
                                               std::string_view text, std::uint32_t offset);

/// Appends, innermost first, the spans inside `node` that hold byte `offset`: a scalar or alias
/// its own, a mapping the key or value holding it (and what lies inside that) and then the
/// entry, a sequence the item (and what lies inside it). The collection's own span is not
/// appended. A span holds an offset from its start up to and including its content end.
void collect_ancestor_spans(const yaml_parser::Node& node, std::uint32_t offset,
                            std::vector<yaml_parser::Span>& spans, std::string_view text);

} // namespace analysis::selection
