#include "yaml_parser/node.hpp"

#include <cstdio>
#include <cstdlib>

namespace yaml_parser {

const std::vector<std::string>* Node::Alias::leading_comments() const {
  const NodeMeta* m = meta();
  return m != nullptr && m->leading_comments ? &*m->leading_comments : nullptr;
}

const std::string* Node::Alias::trailing_comment() const {
  const NodeMeta* m = meta();
  return m != nullptr && m->trailing_comment ? &*m->trailing_comment : nullptr;
}

const LineIndex& Document::line_index() const {
  if (!shared_line_index) {
    std::fputs("Document<Span> must have a LineIndex from the loader\n", stderr);
    std::abort();
  }
  return *shared_line_index;
}

} // namespace yaml_parser
