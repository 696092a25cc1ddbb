// Line helpers shared by the block mapping and block sequence handlers (`EventIter` members in
// mapping.cpp and sequence.cpp): cutting a line at an indicator and pushing its rest back, the
// tab rule after an indicator, and the comment that may follow a bare indicator. They look at one
// line and allocate nothing.
#pragma once

#include "event_iter/line_mapping.hpp"
#include "lines/lines.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/error.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace yaml_parser {
class EventIter;
} // namespace yaml_parser

namespace yaml_parser::event_iter::block {

/// The longest implicit block key before its ":", in Unicode characters; one more fails.
inline constexpr std::size_t max_implicit_key_chars = line_mapping::max_implicit_key_chars;

using ascii::is_blank;

/// Number of spaces and tabs at the start of `text`. Inline: a key line asks for it three times.
inline std::size_t count_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i]))
    ++i;
  return i;
}

/// The suffix of `line` from byte `at` of its content as a line of its own (same line number and
/// break), with the given `indent`. `at` lies on a character boundary.
Line rest_of_line(const Line& line, std::size_t at, std::size_t indent);

/// The position of byte `at` of the line's content.
Pos pos_in_line(const Line& line, std::size_t at);

/// A 32-bit span offset from a byte offset (texts are shorter than 4 GiB).
inline std::uint32_t offset32(std::size_t byte_offset) {
  return static_cast<std::uint32_t>(byte_offset);
}

/// The tab rule for the indicator at byte `at` of the line's content: the blanks after it hold a
/// tab and the text after them begins a block collection entry. Answers the error (at the line's
/// start) without taking the line; std::nullopt when the rule is kept.
std::optional<Error> check_tab_after_indicator(const Line& line, std::size_t at);

/// Queues the comment that starts at byte `hash` of `line` (a line already taken) as a comment
/// event, with the length and character checks of every comment line. An error has set the
/// iterator's state to Done.
std::optional<Error> queue_line_comment(EventIter& it, const Line& line, std::size_t hash);

/// The next line that holds something other than blanks and a comment, nothing taken; std::nullopt
/// at the end of the text. Cost: O(bytes of the blank and comment lines skipped).
std::optional<Line> next_content_line(const LineBuffer& buf);

/// Byte `i` of `content` is a ":" that is the last byte or is followed by a blank or a break.
bool is_value_indicator_at(std::string_view content, std::size_t i);

/// Whether an inline value (the text after "key: ") would open a block collection on the key's
/// line: an implicit key, a "- " entry or a "? " key, also after node properties and after an
/// alias (which an alias-key ":" would turn into a mapping). Asks through `it`, whose memo then
/// holds the answer for the value line read next. O(length of value).
bool opens_block_collection(EventIter& it, std::string_view value);

} // namespace yaml_parser::event_iter::block
