#include "completion/cursor_location.hpp"

#include <variant>

namespace completion {

using yaml_parser::Node;

Cursor::Cursor(const yaml_parser::LineIndex& index, std::uint32_t offset)
    : index(&index), offset(offset) {
  auto [l, c] = index.line_column(offset);
  line = l;
  column = c;
  line_begin = index.line_start(l - 1);
  line_end = index.line_end(l - 1);
}

bool Cursor::on_line(std::uint32_t at) const {
  if (at < line_begin)
    return false;
  if (at <= line_end)
    return true;
  // Only the LF of a CR LF pair that ends the cursor's line can still belong to it.
  return at == line_end + 1 && index->line_column(at).first == line;
}

namespace {

// Whether `node` ends at `offset` with content: a scalar (an empty one included), or a
// collection whose last child does.
bool ends_with_content_at(const Node& node, std::uint32_t offset) {
  if (node.loc().end != offset)
    return false;
  if (node.is<Node::Scalar>())
    return true;
  if (const auto* m = node.get<Node::Mapping>())
    return !m->entries.empty() && ends_with_content_at(m->entries.back().second, offset);
  if (const auto* s = node.get<Node::Sequence>())
    return !s->items.empty() && ends_with_content_at(s->items.back(), offset);
  return false;
}

} // namespace

bool holds(const Node& node, std::uint32_t offset) {
  const auto span = node.loc();
  if (span.start <= offset && offset < span.end)
    return true;
  if (offset != span.end || span.start == span.end)
    return false;
  if (node.is<Node::Scalar>())
    return true;
  return !node.is<Node::Alias>() && ends_with_content_at(node, offset);
}

namespace cursor_location {

namespace {

std::string_view key_text(const Node& key) {
  const auto* s = key.get<Node::Scalar>();
  return s != nullptr ? s->value.view() : std::string_view();
}

bool is_empty_scalar(const Node& node) {
  const auto* s = node.get<Node::Scalar>();
  return s != nullptr && s->loc.start == s->loc.end;
}

// Whether the cursor's line lies within the lines of `node`'s span, both ends included.
bool lines_cover_cursor(const Node& node, const Cursor& cursor) {
  const auto span = node.loc();
  return !cursor.after_line(span.start) && !cursor.before_line(span.end);
}

CursorLocation with_path(CursorLocation::Kind kind, const KeyPath& path) {
  CursorLocation out;
  out.kind = kind;
  out.path = path;
  return out;
}

} // namespace

CursorLocation locate_in_node(const Node& node, const Cursor& cursor, KeyPath& path) {
  using Kind = CursorLocation::Kind;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      if (holds(key, cursor.offset)) {
        auto out = with_path(Kind::OnKey, path);
        out.key = key_text(key);
        out.mapping = mapping;
        return out;
      }
      if (holds(value, cursor.offset)) {
        path.push_back(key_text(key));
        auto inner = locate_in_node(value, cursor, path);
        if (inner.kind != Kind::NoLocation) {
          path.pop_back();
          return inner;
        }
        if (const auto* m = value.get<Node::Mapping>()) {
          inner = with_path(Kind::NewKeyInMapping, path);
          inner.mapping = m;
        } else if (const auto* s = value.get<Node::Sequence>()) {
          inner = with_path(Kind::InSequence, path);
          inner.sequence = s;
        } else {
          path.pop_back();
          inner = with_path(Kind::OnValue, path);
          inner.key = key_text(key);
          return inner;
        }
        path.pop_back();
        return inner;
      }
      // After a key and its colon when the value begins on a later line, or is empty (an empty
      // value at the very end of the text sits on the key's line).
      const auto key_span = key.loc();
      if (key.is<Node::Scalar>() && cursor.on_line(key_span.start) &&
          cursor.offset >= key_span.end &&
          (is_empty_scalar(value) || !cursor.on_line(value.loc().start))) {
        auto out = with_path(Kind::OnValue, path);
        out.key = key_text(key);
        return out;
      }
    }
    return {};
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const auto& item : sequence->items) {
      if (!holds(item, cursor.offset))
        continue;
      path.push_back(kItemSegment);
      auto inner = locate_in_node(item, cursor, path);
      path.pop_back();
      if (inner.kind != Kind::NoLocation)
        return inner;
      inner = with_path(Kind::InSequenceItem, path);
      inner.sequence = sequence;
      inner.item = &item;
      return inner;
    }
    if (holds(node, cursor.offset)) {
      auto out = with_path(Kind::InSequence, path);
      out.sequence = sequence;
      return out;
    }
  }
  return {};
}

const Node::Mapping* deepest_mapping_at_column(const Node& node, const Cursor& cursor,
                                               KeyPath& path) {
  const auto* mapping = node.get<Node::Mapping>();
  if (mapping == nullptr || !lines_cover_cursor(node, cursor))
    return nullptr;
  bool some_key_at_or_left = false;
  for (const auto& [key, value] : mapping->entries) {
    if (cursor.column_of(key.loc().start) > cursor.column)
      continue;
    some_key_at_or_left = true;
    if (!key.is<Node::Scalar>() || !value.is<Node::Mapping>())
      continue;
    const auto size = path.size();
    path.push_back(key_text(key));
    if (const auto* found = deepest_mapping_at_column(value, cursor, path))
      return found;
    path.resize(size);
  }
  return some_key_at_or_left ? mapping : nullptr;
}

bool node_has_content_on_line(const Node& node, const Cursor& cursor) {
  const auto span = node.loc();
  // Nothing inside a node starts before it or after its end.
  if (cursor.after_line(span.start) || cursor.before_line(span.end))
    return false;
  if (const auto* s = node.get<Node::Scalar>())
    return s->loc.start != s->loc.end && cursor.on_line(s->loc.start);
  if (const auto* m = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : m->entries) {
      const auto v = value.loc();
      if (cursor.on_line(key.loc().start) || (v.start != v.end && cursor.on_line(v.start)) ||
          node_has_content_on_line(value, cursor))
        return true;
    }
    return false;
  }
  if (const auto* s = node.get<Node::Sequence>()) {
    for (const auto& item : s->items)
      if (cursor.on_line(item.loc().start) || node_has_content_on_line(item, cursor))
        return true;
  }
  return false;
}

bool cursor_line_has_mapping_content(std::span<const yaml_parser::Document> documents,
                                     const Cursor& cursor) {
  for (const auto& document : documents)
    if (node_has_content_on_line(document.root, cursor))
      return true;
  return false;
}

CursorLocation locate_cursor(std::span<const yaml_parser::Document> documents,
                             const yaml_parser::LineIndex& index, std::uint32_t offset) {
  using Kind = CursorLocation::Kind;
  if (documents.empty())
    return {};
  const Cursor cursor(index, offset);
  // The "---" line above a root and the "..." line that ends it take no completion.
  for (const auto& document : documents) {
    const auto span = document.root.loc();
    const auto root_line = index.line_column(span.start).first;
    if (document.explicit_start && root_line > 1 && cursor.line == root_line - 1)
      return {};
    if (document.explicit_end && cursor.on_line(span.end))
      return {};
  }
  KeyPath path;
  for (const auto& document : documents) {
    if (!lines_cover_cursor(document.root, cursor))
      continue;
    auto found = locate_in_node(document.root, cursor, path);
    if (found.kind != Kind::NoLocation)
      return found;
  }
  if (cursor_line_has_mapping_content(documents, cursor))
    return {};
  for (const auto& document : documents) {
    const auto& root = document.root;
    if (!lines_cover_cursor(root, cursor))
      continue;
    if (const auto* s = root.get<Node::Sequence>()) {
      CursorLocation out;
      out.kind = Kind::InSequence;
      out.sequence = s;
      return out;
    }
    if (root.is<Node::Mapping>()) {
      path.clear();
      if (const auto* m = deepest_mapping_at_column(root, cursor, path)) {
        CursorLocation out;
        out.kind = Kind::NewKeyInMapping;
        out.path = path;
        out.mapping = m;
        return out;
      }
    }
  }
  return {};
}

} // namespace cursor_location
} // namespace completion
