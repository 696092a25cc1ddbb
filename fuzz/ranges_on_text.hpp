// What the fuzz targets hold every editor range they get to: it lies on the text its line index
// was built for, in that index's column unit. A range off the text is what an editor refuses or
// puts on the wrong characters, so a target aborts on the first one, saying what is wrong.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "lsp_types/basic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/pos.hpp"

namespace fuzz_checks {

[[noreturn]] inline void fail(std::string_view target, std::string_view what) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

/// The width of 0-based `line` (before its break) in the index's column unit.
inline std::uint32_t line_width(const yaml_parser::LineIndex& index, std::uint32_t line) {
  return index.width(index.line_start(line), index.line_end(line));
}

/// Why `position` is not on the text (nullptr when it is): its line must exist and its
/// character lie within that line, up to `past_end` units after the line's last character, and
/// a character within the line must start one (not fall between the two units of a UTF-16 pair).
inline const char* off_text(const yaml_parser::LineIndex& index, lsp_types::Position position,
                            std::uint32_t past_end = 0) {
  if (position.line >= index.line_count())
    return "a position on a line past the text";
  const std::uint32_t width = line_width(index, position.line);
  if (position.character > width + past_end)
    return "a position past the end of its line";
  if (position.character <= width &&
      lsp_types::position_at(index, lsp_types::offset_of(index, position)) != position)
    return "a position inside a character";
  return nullptr;
}

/// Aborts `target` unless both ends of `range` are on the text and the end is not before the
/// start. `end_past_end`: how many units the end may stand past its line's end (a range that
/// the protocol lets the editor clamp, such as one that takes in a closing bracket by adding one
/// to its end).
inline void check_range(std::string_view target, const yaml_parser::LineIndex& index,
                        const lsp_types::Range& range, std::uint32_t end_past_end = 0) {
  if (const char* why = off_text(index, range.start))
    fail(target, why);
  if (const char* why = off_text(index, range.end, end_past_end))
    fail(target, why);
  if (range.end < range.start)
    fail(target, "a range that ends before it starts");
}

} // namespace fuzz_checks
