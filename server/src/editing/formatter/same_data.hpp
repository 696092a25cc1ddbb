// Whether two loads hold the same data: the same number of documents and, node for node, the
// same structure, scalar values with their resolved tags, collection tags, anchors and aliases.
// Presentation (styles, spans, comments) does not count.
#pragma once

#include "yaml_parser/node.hpp"

#include <vector>

namespace editing::formatter {

bool same_data(const std::vector<yaml_parser::Document>& a,
               const std::vector<yaml_parser::Document>& b);

/// The same for two nodes (one document's root each).
bool same_data(const yaml_parser::Node& a, const yaml_parser::Node& b);

/// Drops every mapping entry whose key (by resolved tag and value, or alias name) comes again
/// later in the same mapping: the last one wins and keeps its place. Collection keys are never
/// equal to anything. Applied to the whole tree; a tree where a dropped entry would hold the node
/// an alias refers to keeps every entry, so that no alias comes to name another node or none.
void remove_duplicate_keys(yaml_parser::Node& root);

} // namespace editing::formatter
