// The line break a formatted text is written with, shared by the EditorConfig lookup (which reads
// it from "end_of_line") and the formatter's options.
#pragma once

#include <cstdint>
#include <string_view>

namespace editing {

enum class LineEnding : std::uint8_t {
  Lf = 0,   ///< "\n", the default
  CrLf = 1, ///< "\r\n"
  Cr = 2,   ///< "\r"
};

/// The characters of a line break.
constexpr std::string_view line_break(LineEnding ending) {
  switch (ending) {
  case LineEnding::CrLf:
    return "\r\n";
  case LineEnding::Cr:
    return "\r";
  case LineEnding::Lf:
    break;
  }
  return "\n";
}

} // namespace editing
