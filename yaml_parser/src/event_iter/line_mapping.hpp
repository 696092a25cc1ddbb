// Line scans that decide whether a line's text holds an implicit mapping key. They look at one
// line's text and allocate nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace yaml_parser::event_iter::line_mapping {

/// The longest implicit key before its ":", in Unicode characters; one more fails. The key is
/// counted from its first property (or its first character) to the ":", so an anchor, a tag or an
/// alias's name counts as the text of a key does.
inline constexpr std::size_t max_implicit_key_chars = 1024;

/// The error of a block key past that limit.
inline constexpr const char* block_key_too_long =
    "implicit block key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
    "8.2.2)";

/// Whether `key` (an implicit key's text from its first property up to its ":") holds more than
/// `max_implicit_key_chars` characters. Counts at most a few KiB, however long `key` is.
bool exceeds_implicit_key_limit(std::string_view key);

/// Byte offset of the ":" that ends an implicit key in `text` (a line's content after its
/// indentation), or std::nullopt.
std::optional<std::size_t> find_value_indicator_offset(std::string_view text);

/// Whether `text` begins with a block value indicator: ":" followed by a blank or nothing.
bool starts_with_value_indicator(std::string_view text);

/// `text` from where the anchor and tag properties at its start (and the blanks before and after
/// each) end. A property ends at a blank or where a flow indicator starts the node ("&a[k]: v").
std::string_view after_properties(std::string_view text);

/// Whether `text` begins with a flow collection that closes on this line and is followed (after
/// blanks) by a block value indicator: a flow collection used as an implicit key ("[a]: b").
bool starts_with_flow_collection_key(std::string_view text);

/// Whether `text` begins with an alias followed (after blanks) by a block value indicator: an
/// alias used as an implicit key ("*a : b"). The name runs to a blank or a flow indicator.
bool starts_with_alias_key(std::string_view text);

/// Whether `text`, after any number of leading anchor and tag properties, holds an implicit key.
bool inline_contains_mapping_key(std::string_view text);

/// Whether `text` begins a block collection entry ("?" or "-" entry, or an implicit key, also one
/// after properties, an alias key or a flow collection key).
bool is_tab_indented_block_indicator(std::string_view text);

} // namespace yaml_parser::event_iter::line_mapping
