/*
 * Prepares what the checks' diagnostics share: shortened names, ranges confined to one line, and
 * severities as the enumeration.
 */
#include "lint/lint_support.hpp"

#include <algorithm>

#include "lsp_types/position.hpp"
#include "lsp_types/text_cut.hpp"

namespace lint {

std::string shorten_name(std::string_view name) {
  // The limit counts bytes but the cut counts characters: 150 ASCII letters become 100 plus the
  // dots, 103 bytes.
  if (name.size() <= kMaxNameBytes)
    return std::string(name);
  // Cut before the lead byte of the character after the kept ones, so none is split.
  const std::size_t cut = lsp_types::prefix_bytes(name, kShortenedNameChars);
  std::string out;
  out.reserve(cut + 3);
  out.append(name.substr(0, cut));
  out.append("...");
  return out;
}

lsp_types::Range single_line_range(const yaml_parser::LineIndex& index, yaml_parser::Span span) {
  const lsp_types::Position start = lsp_types::position_at(index, span.start);
  const lsp_types::Position end = lsp_types::position_at(index, span.end);
  return {start, {start.line, std::max(end.character, start.character)}};
}

lsp_types::Range single_line_range(lsp_types::PositionCursor& cursor, yaml_parser::Span span) {
  const lsp_types::Range range = cursor.range(span);
  return {range.start, {range.start.line, std::max(range.end.character, range.start.character)}};
}

lsp_types::DiagnosticSeverity severity_of(std::uint32_t severity) {
  switch (severity) {
  case 1:
    return lsp_types::DiagnosticSeverity::Error;
  case 3:
    return lsp_types::DiagnosticSeverity::Information;
  case 4:
    return lsp_types::DiagnosticSeverity::Hint;
  // Takes 2 and any number outside 1 to 4.
  default:
    return lsp_types::DiagnosticSeverity::Warning;
  }
}

} // namespace lint
