#include "event_iter/line_mapping.hpp"

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/pos.hpp"

#include <cstring>

namespace yaml_parser::event_iter::line_mapping {

namespace {

using ascii::is_blank;

// Just after a quoted run that starts at `text[0]`, or text.size() + 1 when it never closes.
std::size_t skip_quoted(std::string_view text) {
  const char quote = text[0];
  std::size_t i = 1;
  while (i < text.size()) {
    const char c = text[i];
    if (quote == '"' && c == '\\') {
      i += 2;
      continue;
    }
    if (c == quote) {
      if (quote == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size() + 1;
}

// Whether a node may begin at `text[i]` inside a flow collection: after a bracket, a "," or a
// "? " (blanks between or not), after a ": ", or right after the ":" of a quoted or bracketed key
// ("{"a":"b"}"). Elsewhere, also after a blank inside a plain scalar ("[a 'b]"), a quote is a
// character of the plain scalar it stands in ("[b'c]").
bool starts_flow_node(std::string_view text, std::size_t i) {
  std::size_t j = i;
  for (;;) {
    const std::size_t after_blanks = j;
    while (j > 0 && is_blank(text[j - 1]))
      --j;
    const bool blanks = j < after_blanks;
    if (j == 0)
      return true;
    const char before = text[j - 1];
    if (before == '[' || before == '{' || before == ',')
      return true;
    if (before == ':') {
      if (blanks)
        return true;
      const char key_end = j >= 2 ? text[j - 2] : ' ';
      return key_end == '"' || key_end == '\'' || key_end == ']' || key_end == '}';
    }
    if (before != '?' || !blanks)
      return false;
    --j; // an explicit key's "?" begins no node of its own: look before it
  }
}

// Just after the flow collection that starts at `text[0]`, or text.size() + 1 when it does not
// close within `text`.
std::size_t flow_collection_end(std::string_view text) {
  std::size_t depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if ((c == '"' || c == '\'') && starts_flow_node(text, i)) {
      i += skip_quoted(text.substr(i));
      continue;
    }
    if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0)
        return i + 1;
    } else if (c == '#' && i > 0 && is_blank(text[i - 1])) {
      break; // a comment: the collection goes on below
    }
    ++i;
  }
  return text.size() + 1;
}

} // namespace

std::string_view after_properties(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i]))
    ++i;
  while (i < text.size() && (text[i] == '&' || text[i] == '!')) {
    // A property ends at a blank or where a flow indicator starts the node ("&a[k]: v").
    ++i;
    while (i < text.size() && !is_blank(text[i]) && !ascii::is_flow_indicator(text[i]))
      ++i;
    while (i < text.size() && is_blank(text[i]))
      ++i;
  }
  return text.substr(i);
}

bool exceeds_implicit_key_limit(std::string_view key) {
  // A character takes at most four bytes: the count is needed only between the two bounds.
  if (key.size() <= max_implicit_key_chars)
    return false;
  return key.size() > 4 * max_implicit_key_chars || pos::count_chars(key) > max_implicit_key_chars;
}

bool starts_with_value_indicator(std::string_view text) {
  return !text.empty() && text[0] == ':' && (text.size() == 1 || is_blank(text[1]));
}

std::optional<std::size_t> find_value_indicator_offset(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::size_t start = 0;
  const char first = text[0];
  if (first == '"' || first == '\'') {
    start = skip_quoted(text);
    if (start >= text.size())
      return std::nullopt;
  } else if (first == '\t' ||
             (ascii::is_indicator(first) && first != '-' && first != '?' && first != ':')) {
    // No implicit key starts with another indicator ("-", "?" and ":" may start plain text).
    return std::nullopt;
  }
  const std::size_t search_start = start;
  std::size_t i = start;
  while (i < text.size()) {
    // Next ":" or "#": two one-byte searches bounded by each other.
    const char* base = text.data() + i;
    const std::size_t left = text.size() - i;
    const void* colon = std::memchr(base, ':', left);
    const std::size_t colon_at =
        colon ? static_cast<std::size_t>(static_cast<const char*>(colon) - text.data())
              : text.size();
    const void* hash = std::memchr(base, '#', colon_at - i);
    if (hash) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(hash) - text.data());
      if (at == 0 || (at != search_start && is_blank(text[at - 1])))
        return std::nullopt;
      i = at + 1;
      continue;
    }
    if (!colon)
      return std::nullopt;
    const std::size_t after = colon_at + 1;
    if (after == text.size() || text[after] == '\t' || text[after] == '\n' || text[after] == '\r' ||
        text[after] == ' ') {
      return colon_at;
    }
    i = after;
  }
  return std::nullopt;
}

bool is_tab_indented_block_indicator(std::string_view text) {
  if (!text.empty() && (text[0] == '?' || text[0] == '-') &&
      (text.size() == 1 || is_blank(text[1]))) {
    return true;
  }
  // An implicit key, after any properties: plain or quoted, an alias, or a flow collection that
  // closes on this line.
  text = after_properties(text);
  if (find_value_indicator_offset(text))
    return true;
  if (text.empty())
    return false;
  if (text[0] == '[' || text[0] == '{')
    return starts_with_flow_collection_key(text);
  return starts_with_alias_key(text);
}

bool starts_with_alias_key(std::string_view text) {
  if (text.empty() || text[0] != '*')
    return false;
  std::size_t end = 1;
  while (end < text.size() && !is_blank(text[end]) && !ascii::is_flow_indicator(text[end]))
    ++end;
  while (end < text.size() && is_blank(text[end]))
    ++end;
  return starts_with_value_indicator(text.substr(end));
}

bool starts_with_flow_collection_key(std::string_view text) {
  if (text.empty() || (text[0] != '[' && text[0] != '{'))
    return false;
  std::size_t end = flow_collection_end(text);
  if (end > text.size())
    return false; // an implicit key does not span lines
  while (end < text.size() && is_blank(text[end]))
    ++end;
  return starts_with_value_indicator(text.substr(end));
}

bool inline_contains_mapping_key(std::string_view text) {
  // A text that starts with a property holds no value indicator before the properties end.
  return find_value_indicator_offset(after_properties(text)).has_value();
}

} // namespace yaml_parser::event_iter::line_mapping
