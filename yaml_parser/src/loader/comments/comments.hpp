// Attaching comments to nodes: leading comments (own-line comments before a key or an item) and
// the trailing comment (on the line where an item or a value ends), kept in a small block of the
// tree's arena made on demand (or in the node's own block when it has extras). The texts are
// referred to, not copied: they are the source's or the arena's bytes.
#pragma once

#include "yaml_parser/node.hpp"
#include "yaml_parser/node_arena.hpp"

#include <span>
#include <string_view>

namespace yaml_parser::loader::comments {

/// Sets `node`'s leading comments to `texts` (each with its "#", bytes that live as long as
/// `arena`), in a list of `arena`, replacing earlier ones; does nothing for an empty list.
void attach_leading_comments(Node& node, NodeArena& arena, std::span<const std::string_view> texts);
/// Sets `node`'s trailing comment to `text` (with its "#", bytes that live as long as `arena`).
void attach_trailing_comment(Node& node, NodeArena& arena, std::string_view text);

} // namespace yaml_parser::loader::comments
