#include "loader/comments/comments.hpp"

#include <utility>

namespace yaml_parser::loader::comments {

void attach_leading_comments(Node& node, std::vector<std::string> texts) {
  if (texts.empty())
    return;
  node.meta_or_emplace().leading_comments = std::move(texts);
}

void attach_trailing_comment(Node& node, std::string text) {
  node.meta_or_emplace().trailing_comment = std::move(text);
}

} // namespace yaml_parser::loader::comments
