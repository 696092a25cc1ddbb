// Source positions: `Pos` (byte offset, 1-based line, 0-based column in Unicode scalar values),
// `Span` (two 32-bit byte offsets, end exclusive) and `LineIndex`, the one converter from a byte
// offset back to a line and column. Nothing here allocates except `LineIndex` construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace yaml_parser {

/// A place in the text. `column` counts Unicode scalar values, not bytes.
struct Pos {
  std::size_t byte_offset = 0;
  std::size_t line = 1;   ///< 1-based
  std::size_t column = 0; ///< 0-based, in characters
  friend bool operator==(const Pos&, const Pos&) = default;
};

/// A byte range [start, end) of the text; texts are shorter than 4 GiB.
struct Span {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

/// What a column counts when the index answers in editor terms (`line_character`, `offset_at`):
/// Unicode scalar values, or UTF-16 code units (a character above U+FFFF counts two).
enum class ColumnUnit : std::uint8_t { ScalarValues = 0, Utf16CodeUnits = 1 };

/// The line-break table of one text, which it shares (it never copies a shared text). Immutable;
/// shared between the documents of one text through `std::shared_ptr<const LineIndex>` (atomic
/// reference count).
class LineIndex {
public:
  /// One pass over the text plus one copy of it (tests and callers without a shared text).
  /// Breaks: every LF not directly after a CR, every CR (for CR LF only the CR). U+0085, U+2028
  /// and U+2029 are not breaks.
  explicit LineIndex(std::string_view text, ColumnUnit unit = ColumnUnit::ScalarValues);
  /// The same over a text that others hold too: no copy. `text` must not be null.
  explicit LineIndex(std::shared_ptr<const std::string> text,
                     ColumnUnit unit = ColumnUnit::ScalarValues);

  /// (1-based line, 0-based column in characters) of a byte offset. Never fails: an offset inside
  /// a character, at the LF of a CR LF pair or past the end gives column 0. O(log lines): a text
  /// without non-ASCII bytes needs no count at all, any other counts at most two checkpoint
  /// blocks, however long the line.
  std::pair<std::uint32_t, std::size_t> line_column(std::uint32_t offset) const;
  /// Whether the two offsets lie on one line (the lines of `line_column` are equal), found by
  /// reading the text between them up to its first line break: O(that distance), cheaper than
  /// two searches for nearby offsets.
  bool same_line(std::uint32_t a, std::uint32_t b) const;

  /// (0-based line, 0-based column counted in `column_unit()`) of a byte offset: what an editor
  /// calls a position. Never fails, like `line_column`. O(log lines), like `line_column`.
  std::pair<std::uint32_t, std::uint32_t> line_character(std::uint32_t offset) const;
  /// The byte offset of an editor position (0-based line, column in `column_unit()`). A line past
  /// the last gives the text's end; a column past the line's end gives the line's end (before its
  /// break); a column inside a character (the second half of a UTF-16 pair) gives the character's
  /// start. O(log lines) for a text without non-ASCII bytes, else O(log line + one checkpoint
  /// block). Bytes that are not UTF-8 count as `pos::count_chars` counts them: a stray
  /// continuation byte counts nothing, so no position falls on it.
  std::uint32_t offset_at(std::uint32_t line, std::uint32_t character) const;
  /// The columns, in `column_unit()`, that the text from byte `from` to byte `to` takes: both on
  /// one line and on character boundaries, `from` <= `to` <= the text's size (else 0). With a
  /// column known at `from`, the column at `to` without going back to the line's start, so a
  /// reader walking a long line forward pays O(to - from), not O(line), per step.
  std::uint32_t width(std::uint32_t from, std::uint32_t to) const;
  /// Byte offset where 0-based `line` starts (the text's size past the last line).
  std::uint32_t line_start(std::uint32_t line) const;
  /// Byte offset where the content of 0-based `line` ends (its break, or the text's end).
  std::uint32_t line_end(std::uint32_t line) const;
  /// Number of lines: breaks + 1.
  std::uint32_t line_count() const { return static_cast<std::uint32_t>(breaks_.size() + 1); }

  ColumnUnit column_unit() const { return unit_; }
  const std::vector<std::uint32_t>& breaks() const { return breaks_; }
  /// Spacing of the column checkpoints kept for a text with non-ASCII bytes: a column is counted
  /// from the nearest checkpoint, never from the start of a long line.
  static constexpr std::uint32_t checkpoint_bytes = 512;
  std::string_view source() const { return *source_; }
  /// The text itself, for holders that want to keep it alive without the index.
  const std::shared_ptr<const std::string>& shared_source() const { return source_; }

private:
  void build_breaks();
  /// The 1-based line of an offset, where that line starts, and whether the offset has a column
  /// there (it lies on a character boundary within the text).
  struct Located {
    std::uint32_t line;
    std::uint32_t line_start;
    bool has_column;
  };
  Located locate(std::uint32_t offset) const;
  void build_checkpoints();
  /// Columns in bytes [start, end) of the text, both on the text: scalar values, plus one more
  /// per four-byte character when `utf16`.
  std::uint64_t units_between(std::uint32_t start, std::uint32_t end, bool utf16) const;
  /// Columns in bytes [0, offset) through the checkpoint at or below `offset`.
  std::uint64_t units_before(std::uint32_t offset, bool utf16) const;
  /// Columns from `line_start` to `offset` (a character boundary on that line).
  std::uint32_t columns(std::uint32_t line_start, std::uint32_t offset, bool utf16) const;

  /// Counts of the text's first `k * checkpoint_bytes` bytes, for every k up to the text's size.
  /// Empty for an all-ASCII text, whose columns are byte distances.
  struct Checkpoint {
    std::uint32_t scalars;   ///< bytes that are not UTF-8 continuation bytes
    std::uint32_t four_byte; ///< leads of four-byte sequences (UTF-16 pairs)
  };
  std::vector<Checkpoint> checkpoints_;
  std::vector<std::uint32_t> breaks_;
  std::shared_ptr<const std::string> source_;
  ColumnUnit unit_;
};

namespace pos {

/// Number of Unicode scalar values in `text` (bytes that are not UTF-8 continuation bytes).
std::size_t count_chars(std::string_view text);

/// The position just after `text`, which starts at `p` and holds no line break.
Pos advance_within_line(Pos p, std::string_view text);

/// Characters in the first `n` bytes of a line's content; `n` lies on a character boundary.
std::size_t column_at(std::string_view content, std::size_t n);

/// The position of byte `offset` of `text` (LF, lone CR and CR LF end lines). O(offset); for
/// error paths, where no line table is at hand.
Pos pos_at(std::string_view text, std::size_t offset);

} // namespace pos
} // namespace yaml_parser
