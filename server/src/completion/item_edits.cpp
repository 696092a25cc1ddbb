#include "completion/item_edits.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace completion::item_edits {

using yaml_parser::Node;
using yaml_parser::Span;

namespace {

// The longest key (in characters) a reader takes without "?": a longer accepted key would not
// load.
constexpr std::size_t max_implicit_key_chars = 1024;

struct Place {
  Span range;
  /// Written before each item's text.
  std::string lead;
  bool flow = false;
  /// The item replaces a key that a ":" and its value follow.
  bool replaces_key = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_break(char c) { return c == '\n' || c == '\r'; }

std::string_view text_of(const Cursor& cursor) { return cursor.index->source(); }

std::uint32_t line_stop(const Cursor& cursor) {
  return std::min<std::uint32_t>(cursor.line_end,
                                 static_cast<std::uint32_t>(text_of(cursor).size()));
}

bool on_cursor_line(Span span, const Cursor& cursor) {
  return span.start >= cursor.line_begin && span.end <= line_stop(cursor);
}

// Whether the line after `at` holds only blanks, perhaps a comment that a blank separates from
// what is inserted at `at`, or (`closers`) a flow collection's "," or closing bracket.
bool rest_takes_insertion(const Cursor& cursor, std::uint32_t at, bool closers) {
  const auto text = text_of(cursor);
  const auto end = line_stop(cursor);
  for (auto i = at; i < end; ++i) {
    const char c = text[i];
    if (is_blank(c))
      continue;
    if (c == '#')
      return i > at && is_blank(text[i - 1]);
    return closers && (c == ',' || c == '}' || c == ']');
  }
  return true;
}

// The character before `at` that is no blank or line break, or 0.
char previous_token_char(std::string_view text, std::uint32_t at) {
  while (at > 0 && (is_blank(text[at - 1]) || is_break(text[at - 1])))
    --at;
  return at > 0 ? text[at - 1] : '\0';
}

char next_token_char(std::string_view text, std::uint32_t at) {
  while (at < text.size() && (is_blank(text[at]) || is_break(text[at])))
    ++at;
  return at < text.size() ? text[at] : '\0';
}

// A new key between the tokens of a flow collection: after its opening bracket or a ",", before
// a "," or its closing bracket.
std::optional<Place> flow_insertion(const Cursor& cursor, char open) {
  const auto text = text_of(cursor);
  const char before = previous_token_char(text, cursor.offset);
  const char after = next_token_char(text, cursor.offset);
  if ((before != open && before != ',') || (after != ',' && after != '}' && after != ']'))
    return std::nullopt;
  Place place;
  place.range = {cursor.offset, cursor.offset};
  place.flow = true;
  return place;
}

// What stands before the cursor on its line when that is only indentation and block sequence
// dashes: the column of the last dash, if any.
struct LinePrefix {
  bool blank_or_dashes = false;
  std::optional<std::size_t> last_dash;
};

LinePrefix read_prefix(const Cursor& cursor) {
  const auto text = text_of(cursor);
  auto i = cursor.line_begin;
  while (i < cursor.offset && text[i] == ' ')
    ++i;
  LinePrefix out;
  while (i + 1 < cursor.offset && text[i] == '-' && is_blank(text[i + 1])) {
    out.last_dash = i - cursor.line_begin;
    ++i;
    while (i < cursor.offset && is_blank(text[i]))
      ++i;
  }
  out.blank_or_dashes = i == cursor.offset;
  return out;
}

// The cursor's column in bytes, right where the line before it is ASCII (indentation, dashes).
std::size_t byte_column(const Cursor& cursor) { return cursor.offset - cursor.line_begin; }

// A new key of a block mapping whose keys stand at `column` (none for a mapping not written
// yet: the key goes where the cursor is).
std::optional<Place> block_key_insertion(const Cursor& cursor, std::optional<std::size_t> column) {
  const auto prefix = read_prefix(cursor);
  if (!prefix.blank_or_dashes || !rest_takes_insertion(cursor, cursor.offset, false))
    return std::nullopt;
  Place place;
  place.range = {cursor.offset, cursor.offset};
  if (!column)
    return prefix.last_dash ? std::nullopt : std::optional(place);
  const auto at = byte_column(cursor);
  if (prefix.last_dash) {
    // After a dash the key opens the item's mapping: only where its keys stand.
    if (at != *column)
      return std::nullopt;
    return place;
  }
  if (at >= *column) {
    // Blanks right of the keys' column go, so the key lands in that mapping.
    place.range.start = cursor.line_begin + static_cast<std::uint32_t>(*column);
  } else {
    place.lead.assign(*column - at, ' ');
  }
  return place;
}

// A new item of a block sequence whose dashes stand at `dash_column`.
std::optional<Place> block_item_insertion(const Cursor& cursor, std::size_t dash_column) {
  const auto prefix = read_prefix(cursor);
  if (!prefix.blank_or_dashes || !rest_takes_insertion(cursor, cursor.offset, false))
    return std::nullopt;
  Place place;
  place.range = {cursor.offset, cursor.offset};
  if (prefix.last_dash) {
    if (*prefix.last_dash != dash_column)
      return std::nullopt;
    return place;
  }
  // A blank line of the sequence: the key opens a new item at the dashes' column.
  if (byte_column(cursor) < dash_column)
    return std::nullopt;
  place.range.start = cursor.line_begin + static_cast<std::uint32_t>(dash_column);
  place.lead = "- ";
  return place;
}

std::size_t first_key_column(const Node::Mapping& mapping, const Cursor& cursor) {
  return cursor.column_of(mapping.entries.begin()->first.loc().start);
}

std::optional<Place> mapping_insertion(const Node::Mapping* mapping, const Cursor& cursor) {
  if (mapping == nullptr)
    return block_key_insertion(cursor, std::nullopt);
  if (mapping->style == yaml_parser::CollectionStyle::Flow)
    return flow_insertion(cursor, '{');
  if (mapping->entries.empty())
    return std::nullopt;
  return block_key_insertion(cursor, first_key_column(*mapping, cursor));
}

// The scalar (or alias) under the cursor, replaced whole: only when it lies on the cursor's
// line.
std::optional<Place> replacement(const Node& node, const Cursor& cursor) {
  if (!(node.is<Node::Scalar>() || node.is<Node::Alias>()) || !on_cursor_line(node.loc(), cursor))
    return std::nullopt;
  Place place;
  place.range = node.loc();
  return place;
}

std::optional<Place> value_place(const CursorLocation& location, const Cursor& cursor) {
  const Node& value = *location.value_node;
  const auto span = value.loc();
  if (span.start != span.end && holds(value, cursor.offset))
    return replacement(value, cursor);
  // After the ":" of a key whose value is empty; a value that starts below would take the
  // inserted text into it or break.
  if (!value.is<Node::Scalar>() || span.start != span.end)
    return std::nullopt;
  const auto text = text_of(cursor);
  auto colon = location.key_node->loc().end;
  while (colon < cursor.offset && is_blank(text[colon]))
    ++colon;
  if (colon >= cursor.offset || text[colon] != ':')
    return std::nullopt;
  for (auto i = colon + 1; i < cursor.offset; ++i)
    if (!is_blank(text[i]))
      return std::nullopt;
  if (!rest_takes_insertion(cursor, cursor.offset, true))
    return std::nullopt;
  Place place;
  place.range = {cursor.offset, cursor.offset};
  if (colon + 1 == cursor.offset)
    place.lead = " ";
  return place;
}

std::optional<Place> place_for(const CursorLocation& location, const Cursor& cursor) {
  using Kind = CursorLocation::Kind;
  switch (location.kind) {
  case Kind::OnKey: {
    if (location.key_node == nullptr)
      return std::nullopt;
    auto place = location.key_node->is<Node::Scalar>() ? replacement(*location.key_node, cursor)
                                                       : std::nullopt;
    if (place) {
      place->replaces_key = true;
      place->flow = location.mapping != nullptr &&
                    location.mapping->style == yaml_parser::CollectionStyle::Flow;
    }
    return place;
  }
  case Kind::OnValue:
    if (location.key_node == nullptr || location.value_node == nullptr)
      return std::nullopt;
    return value_place(location, cursor);
  case Kind::NewKeyInMapping:
    return mapping_insertion(location.mapping, cursor);
  case Kind::InSequence: {
    const auto& sequence = *location.sequence;
    if (sequence.style == yaml_parser::CollectionStyle::Flow)
      return flow_insertion(cursor, '[');
    return block_item_insertion(cursor, cursor.column_of(sequence.loc.start));
  }
  case Kind::InSequenceItem: {
    const Node& item = *location.item;
    if (holds(item, cursor.offset) && item.is<Node::Scalar>() &&
        item.loc().start != item.loc().end) {
      auto place = replacement(item, cursor);
      if (place)
        place->flow = location.sequence->style == yaml_parser::CollectionStyle::Flow;
      return place;
    }
    if (const auto* m = item.get<Node::Mapping>())
      return mapping_insertion(m, cursor);
    return std::nullopt;
  }
  case Kind::NoLocation:
    break;
  }
  return std::nullopt;
}

std::size_t count_chars(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

void place(const CursorLocation& location, const Cursor& cursor, CompletionItems& items) {
  const auto found = place_for(location, cursor);
  if (!found) {
    items.clear();
    return;
  }
  const Place& at = *found;
  std::erase_if(items, [&](const CompletionItem& item) {
    const bool lines = item.insert_text && item.insert_text->find('\n') != std::string::npos;
    if (lines && (at.flow || at.replaces_key))
      return true;
    return item.kind == CompletionItemKind::Field &&
           count_chars(item.insert_text.value_or(item.label)) > max_implicit_key_chars;
  });
  // An editor indents each further line of an item's text as the line is indented up to where
  // the text goes; the keys of a snippet stand where its first key lands.
  const auto text = text_of(cursor);
  std::uint32_t indent_end = cursor.line_begin;
  while (indent_end < at.range.start && is_blank(text[indent_end]))
    ++indent_end;
  const std::size_t landing = cursor.column_of(at.range.start) + at.lead.size();
  const std::size_t indent = indent_end - cursor.line_begin;
  const std::string continuation = "\n" + std::string(landing > indent ? landing - indent : 0, ' ');
  for (auto& item : items) {
    const std::string_view own = item.insert_text ? *item.insert_text : item.label;
    std::string text = at.lead;
    text.reserve(at.lead.size() + own.size());
    for (const char c : own) {
      if (c == '\n')
        text += continuation;
      else
        text += c;
    }
    item.text_edit = TextEdit{at.range, std::move(text)};
  }
}

} // namespace completion::item_edits
