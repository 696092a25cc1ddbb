// Range formatting. The lines a request names are formatted as part of the smallest node around
// them whose lines can be written anew on their own: a run of entries of a block mapping or of
// items of a block sequence that begins its first line and ends its last one. That run is laid
// out at level 0 and shifted to the column it stands at in the source, so the lines keep the
// indentation of their context; a block is re-indented only where the whole of it is inside the
// run. The text with the run replaced must load to the same data and hold every comment (the
// formatter's own check) before it is answered; otherwise the next larger run is tried, up to
// the document's root, and then there is no edit. An edit never reaches past the run. Lines
// break at "\n", "\r\n" and a lone "\r", as the editor counts them.
#pragma once

#include "editing/formatter/format_options.hpp"

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editing::formatter {

/// Replace the whole lines [`start_line`, `end_line`) of the text (0-based, end exclusive) by
/// `new_text` (its lines each followed by the text's line break, except a last line of the text
/// that had none).
struct LineEdit {
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::string new_text;
};

/// The edit that formats lines `first_line`..`last_line` (0-based, both included; a last line
/// past the text counts as the text's last line) of `text`. Nothing when those lines are
/// formatted already in their context, when the text does not load, when the range holds no
/// node or when no edit around it keeps the data and comments. Duplicate-key removal is not
/// done here (it would change data outside the range).
std::optional<LineEdit> format_range(std::string_view text, const YamlFormatOptions& options,
                                     std::uint32_t first_line, std::uint32_t last_line);

/// The same for a text whose documents the caller has loaded already: `documents` must be what
/// the loader gives for `text` (a text that did not load is not given here).
std::optional<LineEdit> format_range(std::string_view text,
                                     const std::vector<yaml_parser::Document>& documents,
                                     const YamlFormatOptions& options, std::uint32_t first_line,
                                     std::uint32_t last_line);

/// Replace the bytes of `span` (whole lines: from a line's start to the start of the line after
/// the last one replaced, or the text's end) by `new_text`.
struct SpanEdit {
  yaml_parser::Span span;
  std::string new_text;
};

/// The same for the lines that the bytes of `range` touch (its end's line included, wherever on
/// that line it falls), answered as the bytes the edit replaces. `range` lies within `text`.
std::optional<SpanEdit> format_range(std::string_view text,
                                     const std::vector<yaml_parser::Document>& documents,
                                     const YamlFormatOptions& options, yaml_parser::Span range);

} // namespace editing::formatter
