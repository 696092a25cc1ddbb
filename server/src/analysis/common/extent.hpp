// Where a node's content ends. A block collection's span runs up to where its next sibling
// starts (past trailing comments and blank lines), a multi-line scalar's past its last line break,
// and an empty scalar may sit at the start of the next line. Folds and selections that used those
// ends would take in the next sibling's line, so they use the content end instead: the end of the
// last byte that belongs to the node.
#pragma once

#include <cstdint>
#include <string_view>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace analysis::common {

/// `span.end` moved back over spaces, tabs and line breaks, never before `span.start`.
/// O(the blanks passed).
std::uint32_t trimmed_end(std::string_view text, yaml_parser::Span span);

/// Where a scalar's text ends: a quoted one at its closing quote, a plain one before a comment
/// after it, both without the line break their span may take in; block scalars without their
/// trailing blank lines. A zero-width scalar: its start. O(length of the span).
std::uint32_t scalar_content_end(std::string_view text, const yaml_parser::Node::Scalar& scalar);

/// The end of a node's content in `text` (the text it was loaded from), in [span.start,
/// span.end]: for a scalar `scalar_content_end`, for an alias its trimmed span; for a collection
/// the later `child_content_end` of its last entry's key and value, or that of its last item;
/// for an empty collection its trimmed span. O(depth of the last children).
std::uint32_t content_end(const yaml_parser::Node& node, std::string_view text);

/// The content end of a child of a collection that starts at `parent_start`: its
/// `content_end`, or for an empty child (a zero-width scalar) the end of the text before it
/// without blanks and line breaks, which is its "-" or ":" indicator.
std::uint32_t child_content_end(const yaml_parser::Node& child, std::uint32_t parent_start,
                                std::string_view text);

/// The node's span with its end replaced by `content_end`.
yaml_parser::Span content_span(const yaml_parser::Node& node, std::string_view text);

/// The 0-based line of a byte offset: the number of line breaks before it. O(log lines).
std::uint32_t line_of(const yaml_parser::LineIndex& index, std::uint32_t offset);

} // namespace analysis::common
