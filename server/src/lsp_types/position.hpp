// From parser coordinates to editor coordinates. The parser counts lines from 1 and columns in
// Unicode scalar values; the editor counts both from 0. Every diagnostic the server builds goes
// through here, so all of them agree on where a byte offset is.
#pragma once

#include <cstdint>

#include "lsp_types/basic.hpp"
#include "yaml_parser/pos.hpp"

namespace lsp_types {

/// The editor position of a byte offset of the text `index` was built for: line = the 1-based
/// line − 1 (never below 0), character = the column in Unicode scalar values.
Position position_at(const yaml_parser::LineIndex& index, std::uint32_t offset);

/// Both ends of a span through `position_at`.
Range range_of(const yaml_parser::LineIndex& index, yaml_parser::Span span);

/// The editor position of a parser `Pos` (1-based line, 0-based column), without a lookup.
Position position_of(const yaml_parser::Pos& pos);

} // namespace lsp_types
