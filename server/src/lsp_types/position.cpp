#include "lsp_types/position.hpp"

#include <limits>

namespace lsp_types {

namespace {

std::uint32_t clamp_u32(std::size_t value) {
  constexpr std::size_t max = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value > max ? max : value);
}

Position from_line_column(std::size_t line, std::size_t column) {
  return Position{clamp_u32(line == 0 ? 0 : line - 1), clamp_u32(column)};
}

} // namespace

Position position_at(const yaml_parser::LineIndex& index, std::uint32_t offset) {
  auto [line, column] = index.line_column(offset);
  return from_line_column(line, column);
}

Range range_of(const yaml_parser::LineIndex& index, yaml_parser::Span span) {
  return Range{position_at(index, span.start), position_at(index, span.end)};
}

Position position_of(const yaml_parser::Pos& pos) { return from_line_column(pos.line, pos.column); }

} // namespace lsp_types
