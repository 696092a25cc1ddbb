// The line scanner: cuts the text into `Line`s (views, nothing copied) and keeps them in a
// `LineBuffer` with one line scanned ahead, a queue of lines pushed back in front of the text,
// and a cache for looking ahead over the body of a block scalar.
#pragma once

#include "pos/pos.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace yaml_parser {

/// The break that ends a line.
enum class BreakKind : std::uint8_t {
  Lf = 0,   ///< LF, 1 byte
  Cr = 1,   ///< a CR not followed by LF, 1 byte
  CrLf = 2, ///< CR LF, 2 bytes
  Eof = 3,  ///< the last line of a text that does not end with a break
};

/// One source line; refers to the text.
struct Line {
  std::string_view content; ///< up to (not including) the break; indentation included
  std::size_t offset = 0;   ///< absolute byte offset of `content`; equals `pos.byte_offset`
  std::size_t indent = 0;   ///< leading spaces (a tab ends the count); for a line made from the
                            ///< rest of a marker line, that rest's column
  Pos pos;                  ///< position of the first character of `content`
  BreakKind break_kind = BreakKind::Eof;
};

namespace lines {

/// Leading U+0020 characters of a content.
std::size_t count_indent(std::string_view content);

/// True when the content is empty or holds only spaces and tabs.
bool is_blank(std::string_view content);

/// The first line of `text` (starting at `start`) and the text after its break; none for "".
std::optional<std::pair<Line, std::string_view>> scan_line(std::string_view text, Pos start);

/// The position just after the line and its break.
Pos pos_after_line(const Line& line);

} // namespace lines

/// The line source over one text. Borrows the text; every handed-out line stays valid with it.
class LineBuffer {
public:
  explicit LineBuffer(std::string_view text);

  /// Scans the next line of `rest` into `primed` (empty at the end of the text).
  void prime();
  /// The next line without taking it: the front of the lookahead queue, else the primed line.
  const Line* peek_next() const;
  /// Takes the next line.
  std::optional<Line> consume_next();
  /// Puts a line in front of the text, so that it is the next line.
  void prepend_line(const Line& line);
  /// The lines of a block scalar's body, not taken: from the primed line up to the first
  /// non-blank line indented at most `n` (SIZE_MAX: no limit). Valid until the next operation.
  /// Lines of spaces and tabs only never end the collection: they cannot decide indentation.
  std::span<const Line> peek_until_dedent(std::size_t n);
  /// Empties the look-ahead cache (capacity kept).
  void clear_dedent_cache() { dedent_cache.clear(); }

  std::deque<Line> lookahead;
  std::vector<Line> dedent_cache;
  std::optional<Line> primed;
  std::string_view rest;
  Pos rest_pos;
};

} // namespace yaml_parser
