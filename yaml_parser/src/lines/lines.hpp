// The line scanner: cuts the text into `Line`s (views, nothing copied) and keeps them in a
// `LineBuffer` with one line scanned ahead, a queue of lines pushed back in front of the text,
// and a cache for looking ahead over the body of a block scalar.
#pragma once

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/pos.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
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

namespace detail {

/// Index (0..7) of the first byte in memory order whose mark is set; `marks` not zero, one bit
/// (or more) per marked byte and none in unmarked bytes.
inline std::size_t first_marked_byte(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

/// The high bit of each byte of `w` that equals `b`, exactly (no borrow crosses bytes).
inline std::uint64_t bytes_equal(std::uint64_t w, unsigned char b) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = w ^ (ones * b);
  return ~(((x & lows) + lows) | x) & ~lows;
}

} // namespace detail

/// Leading U+0020 characters of a content. Eight bytes at a time: indentation is most of many
/// lines, and every line's is counted.
inline std::size_t count_indent(std::string_view content) {
  std::size_t n = 0;
  for (; n + 8 <= content.size(); n += 8) {
    std::uint64_t w;
    std::memcpy(&w, content.data() + n, 8);
    const std::uint64_t other = w ^ 0x2020202020202020ULL; // zero bytes where spaces are
    if (other != 0)
      return n + detail::first_marked_byte(other);
  }
  while (n < content.size() && content[n] == ' ')
    ++n;
  return n;
}

/// Index of the first character other than space and tab; `content.size()` when none.
inline std::size_t first_non_blank(std::string_view content) {
  std::size_t i = 0;
  for (; i + 8 <= content.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, content.data() + i, 8);
    const std::uint64_t blank = detail::bytes_equal(w, ' ') | detail::bytes_equal(w, '\t');
    const std::uint64_t other = ~blank & 0x8080808080808080ULL;
    if (other != 0)
      return i + detail::first_marked_byte(other);
  }
  while (i < content.size() && ascii::is_blank(content[i]))
    ++i;
  return i;
}

/// True when the content is empty or holds only spaces and tabs.
inline bool is_blank(std::string_view content) {
  return first_non_blank(content) == content.size();
}

/// A line's content that is "---" or "...", alone or followed by a blank: a document boundary.
inline bool is_document_marker(std::string_view content) {
  return content.size() >= 3 && (content.starts_with("---") || content.starts_with("...")) &&
         (content.size() == 3 || ascii::is_blank(content[3]));
}

/// The first line of `text` (starting at `start`) and the text after its break; std::nullopt for
/// "". `may_hold_cr`: false when `text` is known to hold no CR, so only LF is searched for.
std::optional<std::pair<Line, std::string_view>> scan_line(std::string_view text, Pos start,
                                                           bool may_hold_cr = true);

/// The position just after the line and its break.
Pos pos_after_line(const Line& line);

} // namespace lines

/// The lines pushed back in front of the text, front first when iterated. Kept in a vector in
/// reverse (the front is the last element), so pushing and taking the front never allocate once
/// the vector has grown: a deque allocates and frees a chunk for each push onto an empty front.
class LineQueue {
public:
  using const_iterator = std::vector<Line>::const_reverse_iterator;

  bool empty() const { return lines_.empty(); }
  std::size_t size() const { return lines_.size(); }
  const Line& front() const { return lines_.back(); }
  /// The `i`-th line from the front.
  const Line& operator[](std::size_t i) const { return lines_[lines_.size() - 1 - i]; }
  void push_front(const Line& line) { lines_.push_back(line); }
  void pop_front() { lines_.pop_back(); }
  const_iterator begin() const { return lines_.crbegin(); }
  const_iterator end() const { return lines_.crend(); }

private:
  std::vector<Line> lines_;
};

/// The line source over one text. Borrows the text; every handed-out line stays valid with it.
class LineBuffer {
public:
  explicit LineBuffer(std::string_view text);

  /// Scans the next line of `rest` into `primed` (empty at the end of the text).
  void prime();
  /// The next line without taking it: the front of the lookahead queue, else the primed line.
  const Line* peek_next() const {
    if (!lookahead.empty())
      return &lookahead.front();
    return primed ? &*primed : nullptr;
  }
  /// Takes the next line.
  std::optional<Line> consume_next();
  /// Takes the next line without copying it out: sets `after` to the position just after the
  /// line and its break. False (nothing changed) when there is no next line.
  bool drop_next(Pos& after);
  /// Puts a line in front of the text, so that it is the next line.
  void prepend_line(const Line& line);
  /// The lines of a block scalar's body, not taken: from the primed line up to the first
  /// non-blank line indented at most `n` (SIZE_MAX: no limit). Valid until the next operation.
  /// Lines of spaces and tabs only never end the collection: they cannot decide indentation.
  std::span<const Line> peek_until_dedent(std::size_t n);
  /// Empties the look-ahead cache (capacity kept).
  void clear_dedent_cache() { dedent_cache.clear(); }

  LineQueue lookahead;
  std::vector<Line> dedent_cache;
  std::optional<Line> primed;
  std::string_view rest;
  Pos rest_pos;
  /// The text holds a CR somewhere; when not, line splitting searches for LF alone.
  bool has_cr = true;

private:
  /// Index in `rest` of its first CR or LF (LF alone when `has_cr` is false); `rest.size()` when
  /// none. Amortized O(1) per line over a text read front to back.
  std::size_t find_next_break();

  // The breaks of the 64 bytes from `block_` on, one bit per byte (bit i: block_[i]); lines are
  // mostly shorter than that, so most lines find their break here with one shift.
  const char* block_ = nullptr;
  std::uint64_t block_breaks_ = 0;
};

} // namespace yaml_parser
