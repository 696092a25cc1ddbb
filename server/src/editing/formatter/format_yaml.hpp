// Whole-text YAML formatting. `format_yaml` loads the text (or takes its documents already
// loaded), lays every document out in the canonical style and puts every comment back; the
// result is checked (`check_candidate`) before it is returned: it must load to the same data,
// hold every comment of the input and format to itself. When any check fails (or the text does
// not load) the text comes back unchanged.
#pragma once

#include "editing/formatter/format_options.hpp"

#include "yaml_parser/node.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace editing::formatter {

/// The formatted text with the options' line ending and final newline; the text itself when it
/// does not load or when the result would not keep its data and comments. Never fails.
std::string format_yaml(std::string_view text, const YamlFormatOptions& options);

/// The same for a text whose documents the caller has loaded already (a stored snapshot's):
/// `documents` must be what the loader gives for `text`, so a text that did not load is not
/// given here. They are not changed; duplicate-key removal works on a copy.
std::string format_yaml(std::string_view text, const std::vector<yaml_parser::Document>& documents,
                        const YamlFormatOptions& options);

/// The text that replaces `node`'s source span when the node starts at `column` of its line:
/// the node laid out alone (no document markers, comments, duplicate-key removal, line ending
/// or final newline), with no line break at the end and every later line indented by `column`
/// spaces more, empty lines included. Never fails.
std::string format_subtree(const yaml_parser::Node& node, const YamlFormatOptions& options,
                           unsigned column);

} // namespace editing::formatter
