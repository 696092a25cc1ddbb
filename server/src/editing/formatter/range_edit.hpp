// Range formatting: the lines a request names are mapped through a line diff of the text and
// its formatted form (a longest common subsequence of lines compared without their blanks), so
// a change in the number of lines elsewhere never shifts, duplicates or drops a line. Lines
// break at "\n", "\r\n" and a lone "\r", as the editor counts them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editing::formatter {

/// Replace the whole lines [`start_line`, `end_line`) of the text (0-based, end exclusive) by
/// `new_text` (its lines each followed by the formatted text's line break).
struct LineEdit {
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::string new_text;
};

/// The edit that formats lines `first`..`last` (0-based, both included) of `text`, given the
/// formatted whole text: the smallest run of whole lines around them that the diff changes.
/// Nothing when those lines are formatted already.
std::optional<LineEdit> range_edit(std::string_view text, std::string_view formatted,
                                   std::uint32_t first, std::uint32_t last);

} // namespace editing::formatter
