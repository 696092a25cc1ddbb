// Display texts of schema items: shortened labels and descriptions, and the label of an enum
// value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace completion::formatting {

/// `lsp_types::shorten` with the enum-label limit (50).
std::string truncate_enum_label(std::string_view text);
/// `lsp_types::shorten` with the description limit (200).
std::string truncate_description(std::string_view text);

/// How an enum value is written into the text: null, true, false, a number as the JSON writer
/// prints it, a string as `written_form::scalar` writes a string (plain when that reads back as
/// the same string, else double-quoted); none for arrays and objects.
std::optional<std::string> json_value_to_yaml_label(const json::Value& value);

/// `text` made literal inside a snippet: "$", "}" and "\" get a backslash.
std::string escape_snippet(std::string_view text);

} // namespace completion::formatting
