// Line scans that decide whether a line's text holds an implicit mapping key. They look at one
// line's text and allocate nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace yaml_parser::event_iter::line_mapping {

/// Byte offset of the ":" that ends an implicit key in `text` (a line's content after its
/// indentation), or std::nullopt.
std::optional<std::size_t> find_value_indicator_offset(std::string_view text);

/// Whether `text` begins with a block value indicator: ":" followed by a blank or nothing.
bool starts_with_value_indicator(std::string_view text);

/// Whether `text`, after any number of leading anchor and tag properties, holds an implicit key.
bool inline_contains_mapping_key(std::string_view text);

/// Whether `text` begins a block collection entry ("?" or "-" entry, or an implicit key, also one
/// after properties, an alias key or a flow collection key).
bool is_tab_indented_block_indicator(std::string_view text);

} // namespace yaml_parser::event_iter::line_mapping
