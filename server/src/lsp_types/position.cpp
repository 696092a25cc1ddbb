#include "lsp_types/position.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "yaml_parser/utf8.hpp"

namespace lsp_types {

Position position_at(const yaml_parser::LineIndex& index, std::uint32_t offset) {
  auto [line, character] = index.line_character(offset);
  return Position{line, character};
}

Range range_of(const yaml_parser::LineIndex& index, yaml_parser::Span span) {
  return Range{position_at(index, span.start), position_at(index, span.end)};
}

std::uint32_t offset_of(const yaml_parser::LineIndex& index, Position position) {
  return index.offset_at(position.line, position.character);
}

namespace {

// Whether the 0-based `line` holds `offset`: exactly `line` breaks lie before it.
bool holds(const std::vector<std::uint32_t>& breaks, std::uint32_t line, std::uint32_t offset) {
  return line <= breaks.size() && (line == 0 || breaks[line - 1] < offset) &&
         (line == breaks.size() || offset <= breaks[line]);
}

// Characters of four UTF-8 bytes, each a pair of UTF-16 code units.
std::size_t four_byte_leads(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; }));
}

// The line of `offset` (the number of breaks before it), searched from `line`, the line of an
// earlier offset: a later offset's line is found by steps that double from there, so an offset a
// few lines on costs a few probes near the last one instead of a search of the whole index, whose
// far probes miss the cache on a text of millions of lines. An earlier offset searches the lines
// before `line`.
std::size_t line_after(const std::vector<std::uint32_t>& breaks, std::size_t line,
                       std::uint32_t offset) {
  if (line >= breaks.size() || offset <= breaks[line])
    return static_cast<std::size_t>(
        std::lower_bound(
            breaks.begin(),
            breaks.begin() + static_cast<std::ptrdiff_t>(std::min(line, breaks.size())), offset) -
        breaks.begin());
  // breaks[low] < offset throughout; the answer lies in (low, high].
  std::size_t low = line;
  std::size_t step = 1;
  std::size_t high = line + step;
  while (high < breaks.size() && breaks[high] < offset) {
    low = high;
    step *= 2;
    high = line + step;
  }
  high = std::min(high, breaks.size());
  return static_cast<std::size_t>(
      std::lower_bound(breaks.begin() + static_cast<std::ptrdiff_t>(low + 1),
                       breaks.begin() + static_cast<std::ptrdiff_t>(high), offset) -
      breaks.begin());
}

} // namespace

PositionCursor::PositionCursor(const yaml_parser::LineIndex& index)
    : index_(index), text_(index.source()),
      utf16_(index.column_unit() == yaml_parser::ColumnUnit::Utf16CodeUnits) {}

Position PositionCursor::at(std::uint32_t offset) {
  const std::vector<std::uint32_t>& breaks = index_.breaks();
  if (!holds(breaks, line_, offset)) {
    line_ = static_cast<std::uint32_t>(line_after(breaks, line_, offset));
    line_start_ = 0;
    if (line_ > 0) {
      const std::uint32_t b = breaks[line_ - 1];
      const bool crlf = text_[b] == '\r' && b + 1 < text_.size() && text_[b + 1] == '\n';
      line_start_ = b + (crlf ? 2 : 1);
    }
    last_offset_ = line_start_;
    last_units_ = 0;
  }
  const auto boundary = [&](std::size_t i) {
    return i >= text_.size() || !yaml_parser::utf8::is_continuation(text_[i]);
  };
  if (offset < line_start_ || offset > text_.size() || !boundary(line_start_) || !boundary(offset))
    return position_at(index_, offset);
  std::uint32_t from = line_start_;
  std::size_t units = 0;
  if (offset >= last_offset_) {
    from = last_offset_;
    units = last_units_;
  }
  const std::string_view segment = text_.substr(from, offset - from);
  units += yaml_parser::pos::count_chars(segment);
  if (utf16_)
    units += four_byte_leads(segment);
  last_offset_ = offset;
  last_units_ = units;
  return Position{line_, static_cast<std::uint32_t>(units)};
}

} // namespace lsp_types
