// Trimming of Unicode White_Space from both ends of UTF-8 text, for the suppression comments
// (a line may be indented with any space an editor inserts, U+00A0 and U+3000 included). Bytes
// that are not valid UTF-8 are never space.
#pragma once

#include <string_view>

namespace comment_directives {

/// `text` without the Unicode White_Space characters (U+0009..U+000D, U+0020, U+0085, U+00A0,
/// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at either end. A view into
/// `text`; O(length of the trimmed ends).
std::string_view trim_white_space(std::string_view text);

} // namespace comment_directives
