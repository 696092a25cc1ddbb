// From text coordinates to editor coordinates and back. Editors count lines from 0 and columns in
// the unit the client and the server agreed on at `initialize` (UTF-16 code units unless the
// client offered "utf-32"); the text's `LineIndex` knows that unit, so every position the server
// sends or reads goes through here and all of them agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lsp_types/basic.hpp"
#include "yaml_parser/pos.hpp"

namespace lsp_types {

/// The editor position of a byte offset of the text `index` was built for: 0-based line, column
/// in the index's unit. O(log lines + line length).
Position position_at(const yaml_parser::LineIndex& index, std::uint32_t offset);

/// Both ends of a span through `position_at`.
Range range_of(const yaml_parser::LineIndex& index, yaml_parser::Span span);

/// The byte offset of an editor position: a line past the end gives the text's end, a column past
/// its line's end gives that end (before the line break).
std::uint32_t offset_of(const yaml_parser::LineIndex& index, Position position);

/// `position_at` for offsets that come mostly in text order (the symbols of an outline): the
/// line of the previous offset (or the next line) is tried before a search, and a column on the
/// same line is counted on from the previous one. Whatever is unusual (an offset inside a
/// character or a CR LF pair, past the text) is left to `position_at` itself, so the answers are
/// always `position_at`'s. `index` must outlive the cursor.
class PositionCursor {
public:
  explicit PositionCursor(const yaml_parser::LineIndex& index);
  Position at(std::uint32_t offset);
  /// Both ends of `span` through `at`: what `range_of` answers.
  Range range(yaml_parser::Span span) {
    const Position start = at(span.start);
    return Range{start, at(span.end)};
  }

private:
  const yaml_parser::LineIndex& index_;
  std::string_view text_;
  bool utf16_ = false;
  std::uint32_t line_ = 0;
  std::uint32_t line_start_ = 0;
  std::uint32_t last_offset_ = 0;
  std::size_t last_units_ = 0;
};

} // namespace lsp_types
