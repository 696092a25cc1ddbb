// The indentation of the line the editor just opened with Enter, worked out from the node tree:
// the new line goes where the structure around the line above it continues (one unit deeper
// after a key whose value starts later, at the sequence's column after an item, at the content's
// column inside a block scalar, ...). Only the spaces before the cursor are ever replaced: a line
// that holds other text there is left alone. The cursor is a byte offset and the edit replaces a
// span (byte offsets) of the text; editor positions stay with the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace editing::on_type_formatting {

/// Replace the bytes of `span` (from the cursor line's start to the cursor) with `new_text`.
struct TextEdit {
  yaml_parser::Span span;
  std::string new_text;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

/// Widest indentation unit used: a larger `tabSize` is taken as this (a huge value must not build
/// a huge string).
inline constexpr std::uint32_t max_unit = 16;

/// The edit that indents the cursor's line after Enter was pressed (`ch` is "\n", `cursor` the
/// byte offset of the cursor, on a line after the first): the spaces before the cursor on that
/// line become the indentation of the line above's successor as `node_indent` finds it in the
/// first document that answers; when the line above is blank and no node answers, the
/// indentation of the innermost block the cursor stands in. `text` is the index of the text the
/// documents were loaded from. No edit when the line holds anything but blanks before the cursor
/// (the edit would delete it), none for a cursor past the text's end, and none when nothing
/// answers, in particular when the text did not load (no documents): replacing what the editor
/// already put there with nothing would be worse than leaving it. A `tab_size` of 0 counts as 2.
std::vector<TextEdit> format_on_type(const yaml_parser::LineIndex& text,
                                     std::span<const yaml_parser::Document> documents,
                                     std::uint32_t cursor, std::string_view ch,
                                     std::uint32_t tab_size);

/// The column (in characters) at which the line after 1-based line `line` continues the
/// structure of `node`, or none when `node` has nothing to say about that line.
std::optional<std::uint32_t> node_indent(const yaml_parser::Node& node, std::uint32_t line,
                                         std::uint32_t unit, const yaml_parser::LineIndex& index);

} // namespace editing::on_type_formatting
