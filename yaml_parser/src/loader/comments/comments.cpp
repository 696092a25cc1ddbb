#include "loader/comments/comments.hpp"

#include <utility>

namespace yaml_parser::loader::comments {

void attach_leading_comments(Node& node, std::vector<std::string> texts) {
  if (texts.empty())
    return;
  if (auto* alias = node.get<Node::Alias>()) {
    alias->leading_comments = ValuePtr<std::vector<std::string>>(std::move(texts));
    return;
  }
  node.meta()->get_or_emplace().leading_comments = std::move(texts);
}

void attach_trailing_comment(Node& node, std::string text) {
  if (auto* alias = node.get<Node::Alias>()) {
    alias->trailing_comment = ValuePtr<std::string>(std::move(text));
    return;
  }
  node.meta()->get_or_emplace().trailing_comment = std::move(text);
}

} // namespace yaml_parser::loader::comments
