// The "# yaml-language-server: ..." comment readers. Only the first ten lines of a text count
// (a line ends at "\n"; a "\r" before it is dropped), each trimmed of whitespace before it is
// looked at. Pure functions: no state, no allocation beyond their results, never fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comment_directives {

/// The trimmed rest of the first of the ten lines that starts with
/// "# yaml-language-server: $schema=" and has a non-empty rest; absent when none does.
std::optional<std::string> extract_schema_url(std::string_view text);

/// The first of the ten lines that starts with "# yaml-language-server: $tags=" decides: its rest
/// split at ",", each piece trimmed, empty pieces dropped, in line order. Empty when no line
/// qualifies. The views refer into `text`.
std::vector<std::string_view> extract_custom_tags(std::string_view text);

/// "1.1" or "1.2" from the first of the ten lines that starts with
/// "# yaml-language-server: $yamlVersion=" and whose trimmed rest is exactly one of them; lines
/// with another rest are passed over. The view refers to a static text.
std::optional<std::string_view> extract_yaml_version(std::string_view text);

} // namespace comment_directives
