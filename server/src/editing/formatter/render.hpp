// Lays loaded documents out as text: one `Doc` for the whole stream (directives, markers, every
// node in the canonical layout, every comment of the source in its place), printed and given
// the options' line ending. No checks here: `format_yaml` verifies the result.
#pragma once

#include "editing/formatter/format_options.hpp"
#include "editing/formatter/source_comments.hpp"

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/node.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace editing::formatter {

/// Whether the line starting at `at` is the document marker `marker` ("---" or "..."): the
/// marker and then a blank, a line break or the end of the text.
inline bool is_marker_line(std::string_view text, std::size_t at, std::string_view marker) {
  if (text.substr(at, 3) != marker)
    return false;
  return at + 3 >= text.size() || yaml_parser::ascii::is_blank_or_break(text[at + 3]);
}

/// The formatted text of `documents` (loaded from `text`, whose `comments` are given).
std::string render_documents(std::string_view text,
                             const std::vector<yaml_parser::Document>& documents,
                             const std::vector<SourceComment>& comments,
                             const YamlFormatOptions& options);

/// Whether `render_documents` gives exactly `expected` for these arguments, found without
/// building that text: each document's layout is compared as it is printed.
bool renders_as(std::string_view text, const std::vector<yaml_parser::Document>& documents,
                const std::vector<SourceComment>& comments, const YamlFormatOptions& options,
                std::string_view expected);

/// One node laid out on its own at level 0, as a document's root would be, with "\n" breaks:
/// no comments (the node carries none of its source), written tags in their resolved form.
/// `shifted`: the text will stand at a column above 0 (a block scalar there needs no
/// indentation indicator, else it is written double-quoted).
std::string render_node(const yaml_parser::Node& node, const YamlFormatOptions& options,
                        bool shifted);

} // namespace editing::formatter
