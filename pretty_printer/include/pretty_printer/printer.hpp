// The printer: lays a `Doc` out for a target line width with an explicit work stack (no
// recursion, so a deeply nested `Doc` cannot exhaust the call stack). Widths count bytes.
#pragma once

#include "pretty_printer/ir.hpp"

#include <cstddef>
#include <string>

namespace pretty_printer {

struct PrinterOptions {
  std::size_t width = 80; ///< the line width, in bytes, that the fit test aims for
  std::size_t indent = 2; ///< spaces per indentation level
  bool use_tabs = false;  ///< one tab per level instead of spaces
};

enum class PrintMode { Flat, Break };

namespace printer {

/// The laid-out text. Line breaks are "\n"; trailing spaces stay; no final line break is added.
std::string format(Doc doc, const PrinterOptions& options);

/// The same appended to `out`, laid out as if `out` ended at the start of a line: a caller that
/// prints a long text in parts writes them into one buffer without a copy per part.
void format_to(Doc doc, const PrinterOptions& options, std::string& out);

} // namespace printer
} // namespace pretty_printer
