#include "completion/item_edits.hpp"
#include "yaml_parser/ascii.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace completion::item_edits {

using yaml_parser::ascii::is_blank;
using yaml_parser::ascii::is_blank_or_break;
using yaml_parser::ascii::is_break;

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
  /// Only values may stand here: a key would not share its line with the properties before it,
  /// as the key of a single pair in a flow sequence must.
  bool values_only = false;
};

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

// The character before `at` that is no blank, line break or comment, or 0. Where a quote stands
// before a "#" on its line, 0 as well: whether that "#" begins a comment would take the quoted
// text read, and an unsure answer must not let an item in.
char previous_token_char(std::string_view text, std::uint32_t at) {
  for (;;) {
    while (at > 0 && is_blank_or_break(text[at - 1]))
      --at;
    if (at == 0)
      return '\0';
    std::uint32_t line = at - 1;
    while (line > 0 && !is_break(text[line - 1]))
      --line;
    const std::string_view head = text.substr(line, at - line);
    std::size_t comment = std::string_view::npos;
    for (std::size_t i = 0; i < head.size(); ++i) {
      if (head[i] == '#' && (i == 0 || is_blank(head[i - 1]))) {
        comment = i;
        break;
      }
    }
    if (comment == std::string_view::npos)
      return text[at - 1];
    if (head.substr(0, comment).find_first_of("'\"") != std::string_view::npos)
      return '\0';
    at = line + static_cast<std::uint32_t>(comment);
  }
}

char next_token_char(std::string_view text, std::uint32_t at) {
  while (at < text.size() && (is_blank_or_break(text[at])))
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

// The same for what stands before `end` (on the cursor's line).
LinePrefix read_prefix(const Cursor& cursor, std::uint32_t end) {
  const auto text = text_of(cursor);
  auto i = cursor.line_begin;
  while (i < end && text[i] == ' ')
    ++i;
  LinePrefix out;
  // Spaces only: a mapping that starts after a dash is indented by what precedes its first key,
  // and a tab is no indentation.
  while (i + 1 < end && text[i] == '-' && text[i + 1] == ' ') {
    out.last_dash = i - cursor.line_begin;
    ++i;
    while (i < end && text[i] == ' ')
      ++i;
  }
  out.blank_or_dashes = i == end;
  return out;
}

LinePrefix read_prefix(const Cursor& cursor) { return read_prefix(cursor, cursor.offset); }

// Whether the first line below the cursor's that holds content (not only blanks or a comment)
// is indented by at most `column` spaces. A line indented further would belong to a node that
// opens above the cursor (a dash or a key whose content starts below): a key inserted between
// them would take that content or break it.
bool next_content_at_most(const Cursor& cursor, std::size_t column) {
  const auto line = cursor_location::next_content_line(cursor);
  return !line || line->indent <= column;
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
  const auto at = byte_column(cursor);
  if (!column) {
    if (prefix.last_dash || !next_content_at_most(cursor, at))
      return std::nullopt;
    return place;
  }
  if (prefix.last_dash) {
    // After a dash the key opens the item's mapping: only where its keys stand.
    if (at != *column || !next_content_at_most(cursor, *prefix.last_dash))
      return std::nullopt;
    return place;
  }
  if (!next_content_at_most(cursor, *column))
    return std::nullopt;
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
  if (!prefix.blank_or_dashes || !rest_takes_insertion(cursor, cursor.offset, false) ||
      !next_content_at_most(cursor, dash_column))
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

std::optional<Place> mapping_insertion(const Node::Mapping* mapping, const Cursor& cursor) {
  if (mapping == nullptr)
    return block_key_insertion(cursor, std::nullopt);
  if (mapping->style == yaml_parser::CollectionStyle::Flow)
    return flow_insertion(cursor, '{');
  if (mapping->entries.empty())
    return std::nullopt;
  return block_key_insertion(cursor, cursor_location::entry_column(*mapping, cursor));
}

// Whether the span of a scalar on one line holds all of it: a plain scalar's text is then its
// value as it stands, a quoted one's opens and closes with its quote. A scalar that goes on to
// further lines (which its span alone does not always show) is not replaced by one line.
bool whole_on_line(const Node::Scalar& scalar, const Cursor& cursor) {
  const auto source = text_of(cursor).substr(scalar.loc.start, scalar.loc.end - scalar.loc.start);
  switch (scalar.style.kind) {
  case yaml_parser::ScalarStyle::Plain:
    return source == scalar.value.view();
  case yaml_parser::ScalarStyle::SingleQuoted:
  case yaml_parser::ScalarStyle::DoubleQuoted: {
    const char quote = scalar.style.kind == yaml_parser::ScalarStyle::SingleQuoted ? '\'' : '"';
    return source.size() >= 2 && source.front() == quote && source.back() == quote;
  }
  default:
    return false;
  }
}

// The scalar (or alias) under the cursor, replaced whole: only when it lies on the cursor's
// line.
std::optional<Place> replacement(const Node& node, const Cursor& cursor) {
  if (!(node.is<Node::Scalar>() || node.is<Node::Alias>()) || !on_cursor_line(node.loc(), cursor))
    return std::nullopt;
  if (const auto* scalar = node.get<Node::Scalar>();
      scalar != nullptr && !whole_on_line(*scalar, cursor))
    return std::nullopt;
  Place place;
  place.range = node.loc();
  return place;
}

std::optional<Place> value_place(const CursorLocation& location, const Cursor& cursor) {
  const Node& value = *location.value_node;
  const auto span = value.loc();
  if (span.start != span.end && holds(value, cursor.offset)) {
    // A value below its key stands right of the key, as a block value must; one that does not
    // was read leniently and might not be read again once replaced.
    const auto key_start = location.key_node->loc().start;
    if (!cursor.on_line(key_start) && cursor.column_of(span.start) <= cursor.column_of(key_start))
      return std::nullopt;
    return replacement(value, cursor);
  }
  // After the ":" of a key whose value is empty; a value that starts below would take the
  // inserted text into it or break.
  if (!value.is<Node::Scalar>() || span.start != span.end)
    return std::nullopt;
  const auto text = text_of(cursor);
  auto colon = location.key_node->loc().end;
  while (colon < cursor.offset && is_blank(text[colon]))
    ++colon;
  // The key's own ":" stands before its empty value; one at or after it opens the next node (a
  // "?" entry with nothing written has its empty value where the next key starts, "?\n:x:").
  if (colon >= cursor.offset || colon >= span.start || text[colon] != ':')
    return std::nullopt;
  for (auto i = colon + 1; i < cursor.offset; ++i)
    if (!is_blank(text[i]))
      return std::nullopt;
  // Content below indented right of the key continues its value.
  if (!rest_takes_insertion(cursor, cursor.offset, true) ||
      !next_content_at_most(cursor, cursor.column_of(location.key_node->loc().start)))
    return std::nullopt;
  // Right after the ":" the value gets its blank from `fits_between_neighbours`.
  Place place;
  place.range = {cursor.offset, cursor.offset};
  return place;
}

// Whether `node`'s anchor or tag stands on a line before the node's own text ("[!t\n x]").
bool properties_on_earlier_line(const Node& node, std::string_view text) {
  const std::uint32_t first = node.start_with_properties();
  const auto between = text.substr(first, node.loc().start - first);
  return between.find_first_of("\n\r") != std::string_view::npos;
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
      const bool flow = location.sequence->style == yaml_parser::CollectionStyle::Flow;
      // A block item replaced by a key must stand right after its dash, where a key may start.
      if (!flow) {
        const auto prefix = read_prefix(cursor, item.loc().start);
        if (!prefix.blank_or_dashes || !prefix.last_dash)
          return std::nullopt;
      }
      auto place = replacement(item, cursor);
      if (place) {
        place->flow = flow;
        place->values_only = flow && properties_on_earlier_line(item, text_of(cursor));
      }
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

// Whether what surrounds the range lets any written scalar stand in it: text glued to its start
// (a tag "!" right before it) would take the item's first characters, and a ":" glued to its end
// (after a quoted key) would make a plain item's text run on.
bool fits_between_neighbours(Place& place, const Cursor& cursor) {
  const auto text = text_of(cursor);
  if (place.range.start > cursor.line_begin && place.lead.empty()) {
    const char before = text[place.range.start - 1];
    if (!is_blank(before) && before != '[' && before != '{' && before != ',')
      place.lead = " ";
  }
  const auto end = place.range.end;
  return !(end + 1 < text.size() && text[end] == ':' && !is_blank(text[end + 1]) &&
           !is_break(text[end + 1]));
}

} // namespace

void place(const CursorLocation& location, const Cursor& cursor, CompletionItems& items) {
  auto found = place_for(location, cursor);
  if (!found || !fits_between_neighbours(*found, cursor)) {
    items.clear();
    return;
  }
  const Place& at = *found;
  std::erase_if(items, [&](const CompletionItem& item) {
    const bool lines = item.insert_text && item.insert_text->find('\n') != std::string::npos;
    if (lines && (at.flow || at.replaces_key))
      return true;
    if (at.values_only && item.kind != CompletionItemKind::Value)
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
