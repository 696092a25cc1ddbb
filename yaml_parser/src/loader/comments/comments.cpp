/*
 * Hangs comment texts on a node as views, in the block that `comments_or_emplace` finds or
 * creates.
 */
#include "loader/comments/comments.hpp"

#include <utility>

namespace yaml_parser::loader::comments {

void attach_leading_comments(Node& node, NodeArena& arena,
                             std::span<const std::string_view> texts) {
  // Leaving before `comments_or_emplace` spares a node without comments the block.
  if (texts.empty())
    return;
  node.comments_or_emplace(arena).leading = List<Text>::generate(
      arena, texts.size(), [&](std::size_t i) { return Text::of_view(texts[i]); });
}

void attach_trailing_comment(Node& node, NodeArena& arena, std::string_view text) {
  node.comments_or_emplace(arena).trailing = Text::of_view(text);
}

} // namespace yaml_parser::loader::comments
