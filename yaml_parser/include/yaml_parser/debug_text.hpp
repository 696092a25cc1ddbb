// One-line debug texts of the tree's types, byte-exact because users see them: document symbols
// name an entry whose key is not a scalar by its key's text, and load errors print positions.
// Records print as `Name { field: value, ... }`, optionals as None / Some(...), texts quoted with
// backslash escapes and \u{...} for characters that are not printable.
#pragma once

#include "yaml_parser/event.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

#include <string>
#include <string_view>

namespace yaml_parser {

/// Each appends the value's debug text to `out`. Cost: O(size of the printed text).
void append_debug_text(std::string& out, const Node& node);
void append_debug_text(std::string& out, const NodeMeta& meta);
void append_debug_text(std::string& out, Span span);
void append_debug_text(std::string& out, const Pos& pos);
void append_debug_text(std::string& out, ScalarStyle style);
void append_debug_text(std::string& out, Chomp chomp);
void append_debug_text(std::string& out, CollectionStyle style);
/// `text` between double quotes, escaped.
void append_debug_quoted(std::string& out, std::string_view text);

/// The debug text as a new string.
template <class T> std::string debug_text(const T& value) {
  std::string out;
  append_debug_text(out, value);
  return out;
}
inline std::string debug_quoted(std::string_view text) {
  std::string out;
  append_debug_quoted(out, text);
  return out;
}

} // namespace yaml_parser
