/*
 * Implements comment lookup on aliases, document copying and moving, and access to the line index.
 */
#include "yaml_parser/node.hpp"

#include <cstdio>
#include <cstdlib>

namespace yaml_parser {

// An empty list is reported as nullptr too, so a non-null result has at least one comment.
const List<Text>* Node::Alias::leading_comments() const {
  const NodeComments* c = comments();
  return c != nullptr && !c->leading.empty() ? &c->leading : nullptr;
}

const Text* Node::Alias::trailing_comment() const {
  const NodeComments* c = comments();
  return c != nullptr && !c->trailing.empty() ? &c->trailing : nullptr;
}

// The arena is not copied: it stays with `other`, and copied node props allocate their own blocks.
Document::Document(const Document& other)
    : tag_directives(other.tag_directives), comments(other.comments), root(other.root),
      shared_line_index(other.shared_line_index), version(other.version),
      explicit_start(other.explicit_start), explicit_end(other.explicit_end) {}

Document& Document::operator=(const Document& other) {
  // The full copy is built before anything here changes, so an exception while copying leaves this
  // document as it was.
  if (this != &other)
    *this = Document(other);
  return *this;
}

Document& Document::operator=(Document&& other) noexcept {
  if (this == &other)
    return *this;
  // The root first: the old one may live in the old arena, which must outlast it.
  root = std::move(other.root);
  arena = std::move(other.arena);
  tag_directives = std::move(other.tag_directives);
  comments = std::move(other.comments);
  shared_line_index = std::move(other.shared_line_index);
  version = other.version;
  explicit_start = other.explicit_start;
  explicit_end = other.explicit_end;
  return *this;
}

// Requires a line index; without one the process ends, so callers get no failure value to test.
const LineIndex& Document::line_index() const {
  if (!shared_line_index) {
    std::fputs("Document<Span> must have a LineIndex from the loader\n", stderr);
    std::abort();
  }
  return *shared_line_index;
}

} // namespace yaml_parser
