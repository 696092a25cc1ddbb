// The custom-tag check: a node whose tag is neither a standard YAML tag nor a declared custom tag
// gets "unknownTag"; a declared tag on the wrong kind of node gets "tagTypeMismatch". With no
// declared tags nothing is reported. Alias nodes are never examined.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lint/custom_tag.hpp"
#include "lsp_types/diagnostic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/node.hpp"

namespace lint::custom_tags_validation {

/// Tag text → declared tag. Keys and values refer into a list of `CustomTag`s that must outlive
/// the table.
using TagTable = std::unordered_map<std::string_view, const custom_tag::CustomTag*>;

/// The table of `tags`: the first entry wins for a tag given twice.
TagTable make_tag_table(const std::vector<custom_tag::CustomTag>& tags);

/// Builds the table from `tags` (the first entry wins for a tag given twice) and checks every
/// document in order. Empty `tags`: no diagnostics.
std::vector<lsp_types::Diagnostic>
validate_custom_tags(const std::vector<yaml_parser::Document>& documents,
                     const std::vector<custom_tag::CustomTag>& tags);

/// Pre-order walk of `node` and everything up to 100 levels below it (`depth` is the level of
/// `node`), each key before its value, appending Warnings "Unknown tag: <tag>" and
/// "Tag <tag> expects a <kind> but got a <kind>" over the node's span.
void collect_tag_diagnostics(const yaml_parser::Node& node, const TagTable& table,
                             std::vector<lsp_types::Diagnostic>& out, std::size_t depth,
                             const yaml_parser::LineIndex& index);

/// Whether the check looks at the tag of `node`: not an alias, tagged, and not a standard tag.
bool has_custom_tag(const yaml_parser::Node& node);

/// Whether the tag of `node` is reported: not declared in `table`, or declared for another kind
/// of node.
bool is_reported(const yaml_parser::Node& node, const TagTable& table);

/// The diagnostic of `node`'s tag, which the check reports (`is_reported`), positioned through
/// `cursor`.
lsp_types::Diagnostic tag_diagnostic(const yaml_parser::Node& node, const TagTable& table,
                                     lsp_types::PositionCursor& cursor);

} // namespace lint::custom_tags_validation
