// The comments of a loaded text, found by a scan of the source that skips every scalar, alias,
// anchor and tag of the tree: a "#" at the start of a line or after white space outside those
// starts a comment that runs to the end of its line. A block scalar's header line is scanned
// (it may end with a comment); its content is not.
#pragma once

#include "yaml_parser/node.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace editing::formatter {

/// The byte-order mark a text may start with; it belongs to no line, so columns on the first
/// line count from its end.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct SourceComment {
  std::uint32_t start = 0;  ///< offset of the "#"
  std::uint32_t end = 0;    ///< offset after the comment's last non-blank byte
  std::uint32_t column = 0; ///< bytes between the line start (after a byte-order mark) and "#"
  bool own_line = false;    ///< only white space before it on its line
};

/// Where a plain or quoted scalar's own text ends: the loader's span of a scalar over several
/// lines runs on to the end of its last line, over a comment there. O(length of the span).
std::uint32_t flow_scalar_end(std::string_view text, const yaml_parser::Node::Scalar& scalar);

/// The comments of `text` in source order. `documents` are the text's loaded documents.
std::vector<SourceComment> scan_comments(std::string_view text,
                                         const std::vector<yaml_parser::Document>& documents);

/// The comment texts (from "#", trailing blanks removed), sorted: two texts hold the same
/// comments exactly when these lists are equal.
std::vector<std::string_view> comment_multiset(std::string_view text,
                                               const std::vector<SourceComment>& comments);

} // namespace editing::formatter
