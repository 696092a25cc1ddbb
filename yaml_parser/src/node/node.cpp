#include "yaml_parser/node.hpp"

#include <cstdio>
#include <cstdlib>

namespace yaml_parser {

ValuePtr<NodeMeta> NodeMeta::unless_all_absent(NodeMeta meta) {
  if (meta.all_absent())
    return {};
  return ValuePtr<NodeMeta>(std::move(meta));
}

Span Node::loc() const {
  return std::visit([](const auto& n) { return n.loc; }, kind);
}

const TagText* Node::tag() const {
  if (const auto* s = get<Scalar>())
    return &s->tag;
  if (const auto* m = get<Mapping>())
    return &m->tag;
  if (const auto* q = get<Sequence>())
    return &q->tag;
  return nullptr;
}

ValuePtr<NodeMeta>* Node::meta() {
  if (auto* s = get<Scalar>())
    return &s->meta;
  if (auto* m = get<Mapping>())
    return &m->meta;
  if (auto* q = get<Sequence>())
    return &q->meta;
  return nullptr;
}

const ValuePtr<NodeMeta>* Node::meta() const { return const_cast<Node*>(this)->meta(); }

const LineIndex& Document::line_index() const {
  if (!shared_line_index) {
    std::fputs("Document<Span> must have a LineIndex from the loader\n", stderr);
    std::abort();
  }
  return *shared_line_index;
}

} // namespace yaml_parser
