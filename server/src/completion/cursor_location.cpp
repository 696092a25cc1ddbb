#include "completion/cursor_location.hpp"
#include "yaml_parser/ascii.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

namespace completion {

using yaml_parser::ascii::is_blank;
using yaml_parser::ascii::is_blank_or_break;
using yaml_parser::ascii::is_break;

using yaml_parser::is_block_collection;
using yaml_parser::Node;

namespace {

// (0-based line, column in characters) of `offset`. Every line here is 0-based, as editors count
// them; the line index answers 1-based lines, converted in this one place.
std::pair<std::uint32_t, std::size_t> line_column_of(const yaml_parser::LineIndex& index,
                                                     std::uint32_t offset) {
  const auto [line, column] = index.line_column(offset);
  return {line - 1, column};
}

} // namespace

Cursor::Cursor(const yaml_parser::LineIndex& index, std::uint32_t offset)
    : index(&index), offset(offset) {
  line = line_of(offset);
  column = column_of(offset);
  line_begin = index.line_start(line);
  line_end = index.line_end(line);
}

std::uint32_t Cursor::line_of(std::uint32_t at) const { return line_column_of(*index, at).first; }

std::size_t Cursor::column_of(std::uint32_t at) const {
  const auto [at_line, at_column] = line_column_of(*index, at);
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (at_line == 0 && at_column > 0 && at >= bom.size() && index->source().starts_with(bom))
    return at_column - 1;
  return at_column;
}

bool Cursor::on_line(std::uint32_t at) const {
  if (at < line_begin)
    return false;
  if (at <= line_end)
    return true;
  // Only the LF of a CR LF pair that ends the cursor's line can still belong to it.
  return at == line_end + 1 && line_of(at) == line;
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

// Whether the cursor's line holds only spaces before the cursor and, after it, only blanks and
// perhaps a comment: a line where nothing is typed yet.
bool blank_around_cursor(const Cursor& cursor) {
  const auto text = cursor.index->source();
  const auto end = std::min<std::size_t>(cursor.line_end, text.size());
  if (cursor.offset > end)
    return false;
  for (auto at = cursor.line_begin; at < cursor.offset; ++at)
    if (text[at] != ' ')
      return false;
  for (auto at = static_cast<std::size_t>(cursor.offset); at < end; ++at) {
    if (text[at] == '#')
      return at == cursor.line_begin || is_blank(text[at - 1]);
    if (!is_blank(text[at]))
      return false;
  }
  return true;
}

// Whether the next line below the cursor's that holds more than blanks and comments holds only
// node properties (and perhaps a comment), written at or left of the cursor's column. Those
// properties belong to a node that starts after them: a key typed at the cursor would stand
// between that node and its properties, or take the properties' place, and no reader loads the
// result as the user meant it.
bool standalone_properties_follow(const Cursor& cursor) {
  const auto line = cursor_location::next_content_line(cursor);
  if (!line)
    return false;
  const auto text = cursor.index->source();
  std::size_t at = line->offset;
  // Properties one after another, separated by blanks, up to the end or a comment.
  while (at < text.size() && (text[at] == '&' || text[at] == '!')) {
    while (at < text.size() && !is_blank(text[at]) && !is_break(text[at]))
      ++at;
    while (at < text.size() && is_blank(text[at]))
      ++at;
  }
  if (at == line->offset)
    return false;
  const bool alone = at == text.size() || is_break(text[at]) || text[at] == '#';
  return alone && line->indent <= cursor.column;
}

// Whether no line of the text holds anything but blanks and comments (a byte order mark at the
// start aside). O(text size).
bool text_is_only_comments(std::string_view text) {
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < text.size()) {
    while (at < text.size() && is_blank(text[at]))
      ++at;
    if (at < text.size() && text[at] != '#' && !is_break(text[at]))
      return false;
    while (at < text.size() && !is_break(text[at]))
      ++at;
    ++at;
  }
  return true;
}

// The root of a document written as nothing ("---" alone): an empty plain scalar.
bool is_empty_root(const Node& root) {
  const auto* s = root.get<Node::Scalar>();
  return s != nullptr && s->loc.start == s->loc.end &&
         s->style.kind == yaml_parser::ScalarStyle::Plain && s->value.empty();
}

// The column where the content of a block scalar stands: that of its first line with more than
// blanks; when it has none yet, one more than the indentation of its header's line (the least
// its content may take).
std::size_t block_content_column(const Node::Scalar& scalar, std::string_view text) {
  std::size_t at = scalar.loc.start;
  std::size_t header_line = at;
  while (header_line > 0 && !is_break(text[header_line - 1]))
    --header_line;
  std::size_t header_indent = 0;
  while (header_line + header_indent < text.size() && text[header_line + header_indent] == ' ')
    ++header_indent;
  const std::size_t end = std::min<std::size_t>(scalar.loc.end, text.size());
  while (at < end && !is_break(text[at]))
    ++at;
  while (at < end) {
    while (at < end && is_break(text[at]))
      ++at;
    std::size_t indent = 0;
    while (at + indent < end && text[at + indent] == ' ')
      ++indent;
    if (at + indent < end && !is_blank(text[at + indent]) && text[at + indent] != '\n' &&
        text[at + indent] != '\r')
      return indent;
    at += indent;
    while (at < end && !is_break(text[at]))
      ++at;
  }
  return header_indent + 1;
}

// Whether the cursor stands inside the text of a scalar or of a flow collection: a blank line of
// a block scalar at or right of its content's column, of a quoted or plain scalar broken over
// lines, of a flow collection broken over lines. There the spans decide, as on any other line.
bool held_by_text(const Node& node, const Cursor& cursor) {
  if (cursor.before_line(node.loc().end))
    return false;
  if (const auto* s = node.get<Node::Scalar>()) {
    if (!holds(node, cursor.offset))
      return false;
    return !s->style.is_block() ||
           cursor.column >= block_content_column(*s, cursor.index->source());
  }
  if (const auto* m = node.get<Node::Mapping>()) {
    if (m->style == yaml_parser::CollectionStyle::Flow)
      return holds(node, cursor.offset);
    for (const auto& [key, value] : m->entries) {
      if (key.loc().start > cursor.offset)
        break;
      if (held_by_text(key, cursor) || held_by_text(value, cursor))
        return true;
    }
    return false;
  }
  if (const auto* s = node.get<Node::Sequence>()) {
    if (s->style == yaml_parser::CollectionStyle::Flow)
      return holds(node, cursor.offset);
    for (const auto& item : s->items) {
      if (item.loc().start > cursor.offset)
        break;
      if (held_by_text(item, cursor))
        return true;
    }
  }
  return false;
}

// Whether the "-" of item `i` stands on a line above the cursor's. An item's node may start lines
// below its dash (an empty item's span sits where the next token is, and a node may follow
// comment lines), so the dash is found in the text: the first character after the previous item
// (the first item's is where the sequence starts) that is no blank, line break or comment.
bool item_starts_above(const Node::Sequence& sequence, std::size_t i, const Cursor& cursor) {
  if (i == 0)
    return cursor.before_line(sequence.loc.start);
  const auto text = cursor.index->source();
  std::size_t at = std::min<std::size_t>(sequence.items[i - 1].loc().end, text.size());
  while (at < text.size()) {
    if (is_blank_or_break(text[at])) {
      ++at;
    } else if (text[at] == '#') {
      while (at < text.size() && !is_break(text[at]))
        ++at;
    } else {
      break;
    }
  }
  return cursor.before_line(static_cast<std::uint32_t>(at));
}

CursorLocation by_column(const Node& node, const Cursor& cursor, KeyPath& path);

// The place below the entry (`key`, `value`) for a cursor right of the key's column; `path` ends
// with the key. An empty value or one that starts below the cursor is the place itself; a block
// collection above is searched by column; anything else answers nothing.
CursorLocation below_entry(const Node& key, const Node& value, const Cursor& cursor,
                           KeyPath& path) {
  using Kind = CursorLocation::Kind;
  if (is_empty_scalar(value))
    return with_path(Kind::NewKeyInMapping, path);
  if (!cursor.before_line(value.loc().start)) {
    if (const auto* m = value.get<Node::Mapping>()) {
      auto out = with_path(Kind::NewKeyInMapping, path);
      out.mapping = m;
      return out;
    }
    if (const auto* s = value.get<Node::Sequence>()) {
      auto out = with_path(Kind::InSequence, path);
      out.sequence = s;
      return out;
    }
    auto out = with_path(Kind::OnValue, KeyPath(path.begin(), path.end() - 1));
    out.key = key_text(key);
    out.key_node = &key;
    out.value_node = &value;
    return out;
  }
  if (is_block_collection(value))
    return by_column(value, cursor, path);
  return {};
}

// Whether the entry is a "?" key whose ":" has not come above the cursor's line: a line right of
// the entry's column still belongs to the key, so no new key or value goes there.
bool explicit_key_awaits_indicator(const std::pair<Node, Node>& entry, std::size_t column,
                                   const Cursor& cursor) {
  const auto text = cursor.index->source();
  std::size_t at = entry.first.start_with_properties();
  while (at > 0 && is_blank(text[at - 1]))
    --at;
  if (at == 0 || text[at - 1] != '?' ||
      cursor.column_of(static_cast<std::uint32_t>(at - 1)) != column)
    return false;
  // A ":" that opens a line below the key, before the cursor's line (a value, empty or not, comes
  // after it: one further down does not end the key's lines above it).
  at = entry.first.loc().end;
  while (at < cursor.line_begin) {
    while (at < cursor.line_begin && !is_break(text[at]))
      ++at;
    while (at < cursor.line_begin && is_break(text[at]))
      ++at;
    while (at < cursor.line_begin && text[at] == ' ')
      ++at;
    if (at < cursor.line_begin && text[at] == ':' &&
        (at + 1 == text.size() || is_blank(text[at + 1]) || text[at + 1] == '\n' ||
         text[at + 1] == '\r'))
      return false;
  }
  return true;
}

CursorLocation mapping_by_column(const Node::Mapping& mapping, const Cursor& cursor,
                                 KeyPath& path) {
  using Kind = CursorLocation::Kind;
  const std::size_t column = cursor_location::entry_column(mapping, cursor);
  if (cursor.column < column)
    return {};
  const std::pair<Node, Node>* last = nullptr;
  for (const auto& entry : mapping.entries) {
    if (!cursor.before_line(entry.first.loc().start))
      break;
    last = &entry;
  }
  if (last != nullptr && cursor.column > column) {
    if (explicit_key_awaits_indicator(*last, column, cursor))
      return {};
    path.push_back(key_text(last->first));
    auto inner = below_entry(last->first, last->second, cursor, path);
    path.pop_back();
    if (inner.kind != Kind::NoLocation)
      return inner;
  }
  auto out = with_path(Kind::NewKeyInMapping, path);
  out.mapping = &mapping;
  return out;
}

CursorLocation sequence_by_column(const Node::Sequence& sequence, const Cursor& cursor,
                                  KeyPath& path) {
  using Kind = CursorLocation::Kind;
  const auto dash_column = cursor.column_of(sequence.loc.start);
  if (cursor.column < dash_column)
    return {};
  const Node* last = nullptr;
  for (std::size_t i = 0; i < sequence.items.size(); ++i) {
    if (!item_starts_above(sequence, i, cursor))
      break;
    last = &sequence.items[i];
  }
  if (last != nullptr && cursor.column > dash_column && is_block_collection(*last)) {
    path.push_back(kItemSegment);
    auto inner = by_column(*last, cursor, path);
    path.pop_back();
    const auto* m = last->get<Node::Mapping>();
    // The item's own keys, or the room between its dash and its keys: the item.
    if ((inner.kind == Kind::NewKeyInMapping && m != nullptr && inner.mapping == m) ||
        (inner.kind == Kind::NoLocation && m != nullptr &&
         cursor.column < cursor_location::entry_column(*m, cursor))) {
      inner = with_path(Kind::InSequenceItem, path);
      inner.sequence = &sequence;
      inner.item = last;
    }
    if (inner.kind != Kind::NoLocation)
      return inner;
  }
  auto out = with_path(Kind::InSequence, path);
  out.sequence = &sequence;
  return out;
}

// The column rule for a line blank up to the cursor below a block collection that starts above
// it: the innermost collection whose entries stand at the cursor's column, the value of the last
// key above when the column is right of that key, or the collection whose entries stand nearest
// left of the column. NoLocation when the cursor is left of every entry of `node`.
CursorLocation by_column(const Node& node, const Cursor& cursor, KeyPath& path) {
  if (const auto* m = node.get<Node::Mapping>())
    return mapping_by_column(*m, cursor, path);
  if (const auto* s = node.get<Node::Sequence>())
    return sequence_by_column(*s, cursor, path);
  return {};
}

// Where a new key goes on a line blank up to the cursor. Answers with `found` set when the line
// is such a line (NoLocation included); leaves `found` unset when the spans are to decide.
bool locate_on_blank_line(std::span<const yaml_parser::Document> documents, const Cursor& cursor,
                          CursorLocation& found) {
  using Kind = CursorLocation::Kind;
  if (!blank_around_cursor(cursor))
    return false;
  for (const auto& document : documents)
    if (held_by_text(document.root, cursor))
      return false;
  found = {};
  if (standalone_properties_follow(cursor))
    return true;
  const yaml_parser::Document* last_filled = nullptr;
  for (const auto& document : documents) {
    if (is_empty_root(document.root))
      continue;
    last_filled = &document;
    if (!lines_cover_cursor(document.root, cursor))
      continue;
    KeyPath path;
    if (is_block_collection(document.root))
      found = by_column(document.root, cursor, path);
    return true;
  }
  // A text of nothing but comments, or whose last document is empty, and the cursor below every
  // written root: the first key of a new root mapping.
  const bool empty_last = documents.empty() ? text_is_only_comments(cursor.index->source())
                                            : is_empty_root(documents.back().root);
  if (empty_last && (last_filled == nullptr || cursor.before_line(last_filled->root.loc().end)))
    found.kind = Kind::NewKeyInMapping;
  return true;
}

} // namespace

std::optional<ContentLine> next_content_line(const Cursor& cursor) {
  const auto text = cursor.index->source();
  std::size_t at = std::min<std::size_t>(cursor.line_end, text.size());
  while (at < text.size()) {
    while (at < text.size() && is_break(text[at]))
      ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] == ' ')
      ++at;
    const std::size_t indent = at - start;
    while (at < text.size() && is_blank(text[at]))
      ++at;
    if (at < text.size() && !is_break(text[at]) && text[at] != '#')
      return ContentLine{static_cast<std::uint32_t>(at), indent};
    while (at < text.size() && !is_break(text[at]))
      ++at;
  }
  return std::nullopt;
}

std::size_t entry_column(const Node::Mapping& mapping, const Cursor& cursor) {
  const auto text = cursor.index->source();
  const auto key_start = mapping.entries.begin()->first.loc().start;
  const std::uint32_t line_start = cursor.index->line_start(cursor.line_of(key_start));
  // An explicit first key written below its "?": the "?" stands where the entries do.
  if (mapping.loc.start < line_start)
    return cursor.column_of(mapping.loc.start);
  const auto stop = std::min(key_start, mapping.loc.start);
  std::uint32_t at = line_start;
  while (at < stop) {
    if (text[at] == ' ') {
      ++at;
    } else if ((text[at] == '-' || text[at] == '?' || text[at] == ':') && at + 1 < stop &&
               text[at + 1] == ' ') {
      at += 2;
    } else {
      break;
    }
  }
  return cursor.column_of(at);
}

CursorLocation locate_in_node(const Node& node, const Cursor& cursor, KeyPath& path) {
  using Kind = CursorLocation::Kind;
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      if (holds(key, cursor.offset)) {
        auto out = with_path(Kind::OnKey, path);
        out.key = key_text(key);
        out.mapping = mapping;
        out.key_node = &key;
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
          inner.key_node = &key;
          inner.value_node = &value;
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
        out.key_node = &key;
        out.value_node = &value;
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
  const Cursor cursor(index, offset);
  // The "---" line above a root and the "..." line that ends it take no completion.
  for (const auto& document : documents) {
    const auto span = document.root.loc();
    const std::uint32_t root_line = cursor.line_of(span.start);
    if (document.explicit_start && root_line > 0 && cursor.line == root_line - 1)
      return {};
    if (document.explicit_end && cursor.on_line(span.end))
      return {};
  }
  if (CursorLocation found; locate_on_blank_line(documents, cursor, found))
    return found;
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
