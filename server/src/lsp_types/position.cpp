#include "lsp_types/position.hpp"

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

} // namespace lsp_types
