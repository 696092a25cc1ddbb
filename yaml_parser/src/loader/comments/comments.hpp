// Attaching comments to nodes: leading comments (own-line comments before a key or an item) and
// the trailing comment (on the line where an item or a value ends). Aliases keep them in their
// own fields; other nodes in their metadata, created on demand.
#pragma once

#include "yaml_parser/node.hpp"

#include <string>
#include <vector>

namespace yaml_parser::loader::comments {

/// Sets `node`'s leading comments to `texts` (each with its "#"), replacing earlier ones; does
/// nothing for an empty list.
void attach_leading_comments(Node& node, std::vector<std::string> texts);
/// Sets `node`'s trailing comment to `text` (with its "#").
void attach_trailing_comment(Node& node, std::string text);

} // namespace yaml_parser::loader::comments
