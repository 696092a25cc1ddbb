// The comments of a text as the parser reads them: a fresh event stream over the whole text, so
// comments are found whether or not the text loaded (up to its first syntax error) and never
// inside a scalar, where a "#" is content.
#pragma once

#include <string_view>
#include <vector>

#include "yaml_parser/pos.hpp"

namespace analysis::common {

/// The span of every comment ("#" and its text, without the line break) in text order, up to
/// the stream's first error. A text without "#" is not parsed at all. O(text).
std::vector<yaml_parser::Span> comment_spans(std::string_view text);

} // namespace analysis::common
