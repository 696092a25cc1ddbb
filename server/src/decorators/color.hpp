// Color swatches: the colors written in a document's scalar values (hex "#rgb", "#rrggbb",
// "#rrggbbaa"; "rgb()", "rgba()", "hsl()", "hsla()" anywhere in a value; one of the 148 CSS named
// colors only as the whole value) and the three texts an editor's color picker offers for a color.
// Pure functions; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace decorators::color {

/// Components in 0..1, except the red, green and blue of an hsl()/hsla() color, which are not
/// clamped. A color found in a document is always finite.
struct Color {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

/// One color found in a scalar value: the bytes of the text where it stands (on one line) and
/// the color.
struct ColorMatch {
  yaml_parser::Span span;
  Color color;
  friend bool operator==(const ColorMatch&, const ColorMatch&) = default;
};

/// One text the color picker offers (a label only: the editor replaces the range with it).
struct ColorPresentation {
  std::string label;
  friend bool operator==(const ColorPresentation&, const ColorPresentation&) = default;
};

/// Appends the colors of every scalar value under `node` in document order: mapping values and
/// sequence items, never mapping keys nor aliases. A color is kept only where its text stands in
/// the source as it stands in the value, so the editor can replace exactly it. `line_index` is
/// the index of the text the node was loaded from. O(node text).
void walk_node_value(const yaml_parser::Node& node, std::vector<ColorMatch>& matches,
                     const yaml_parser::LineIndex& line_index);

/// The hex, rgb and hsl texts of `color`, in that order. NaN reads as 0, an infinity as 1 (+) or
/// 0 (-); every float-to-integer step saturates, so any input gives three labels.
std::vector<ColorPresentation> color_presentations(Color color);

// The recognisers, each at byte `i` of one value line (no line feed), giving the color and the
// byte length of its text, or none. Non-finite numbers and results give no color.

struct Found {
  Color color;
  std::size_t length = 0; ///< bytes of the line from `i`
  friend bool operator==(const Found&, const Found&) = default;
};

/// "#" followed by exactly 3, 6 or 8 hex digits and no letter directly after them.
std::optional<Found> hex_color_at(std::string_view line, std::size_t i);
/// "rgb(", "rgba(", "hsl(" or "hsla(" in any case, through the first ")".
std::optional<Found> functional_color_at(std::string_view line, std::size_t i);
/// A named color as a whole word (letters, digits and "_" around it end no word).
std::optional<Found> named_color_at(std::string_view line, std::size_t i);
/// The hex and functional colors of one value line as (byte offset, found), left to right, not
/// overlapping. Named colors are not searched here: see `named_color_of`.
std::vector<std::pair<std::size_t, Found>> find_colors(std::string_view line);
/// The named color that is the whole of `value` apart from white space around it, as (byte
/// offset of the name, found); none when the value holds anything else.
std::optional<std::pair<std::size_t, Found>> named_color_of(std::string_view value);

/// One row of the named-color table: lower-case name and 8-bit red, green, blue.
struct NamedColor {
  std::string_view name;
  std::uint8_t red, green, blue;
};
/// The 148 CSS Color 4 keywords, sorted by name in byte order (no "transparent",
/// "currentcolor" or system colors).
std::span<const NamedColor> named_colors();
/// The row of an exact lower-case name. O(log 148).
const NamedColor* find_named_color(std::string_view lower_name);

} // namespace decorators::color
