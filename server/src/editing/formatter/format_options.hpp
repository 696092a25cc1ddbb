// The formatter's option record, built fresh by the caller for every request and never changed
// by the formatter.
#pragma once

#include "editing/line_ending.hpp"
#include "yaml_parser/schema.hpp"

#include <cstddef>
#include <cstdint>

namespace editing::formatter {

/// Which plain words need quotes: under YAML 1.1 more texts read as booleans, numbers and dates.
using YamlVersion = yaml_parser::YamlVersion;

struct YamlFormatOptions {
  std::size_t print_width = 80; ///< printer line width in bytes
  std::size_t indent_width = 2; ///< spaces per level; 0 counts as 2 and more than 16 as 16
  LineEnding line_ending = LineEnding::Lf;
  bool single_quote = false;    ///< prefer single quotes for strings
  bool preserve_quotes = false; ///< keep quotes that are not needed
  bool bracket_spacing = true;  ///< "{ a: 1 }" rather than "{a: 1}"
  YamlVersion yaml_version = YamlVersion::V1_2;
  bool enforce_block_style = false;   ///< write flow collections in block style
  bool remove_duplicate_keys = false; ///< drop earlier entries whose key repeats
  bool indent_sequences = true;       ///< a block sequence one level under its key
  bool insert_final_newline = true;
};

/// The indentation width actually used: 0 becomes 2 and the width is capped at 16, so that a
/// strange tab size neither collapses the nesting nor builds huge indentation strings.
constexpr std::size_t effective_indent(const YamlFormatOptions& options) {
  if (options.indent_width == 0)
    return 2;
  return options.indent_width > 16 ? 16 : options.indent_width;
}

} // namespace editing::formatter
