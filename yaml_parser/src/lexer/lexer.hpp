// The line-level lexer under the event stream: owns the one `LineBuffer` over the text, the
// position after the last line taken, and one-item slots through which a scanner hands the event
// stream something to report later. Its scanners live in lexer/plain, lexer/quoted, lexer/block
// and lexer/comment, the rest of a document marker's line in lexer/marker, which reads it with
// the scanners' first-line rules; the line and blank-line operations are in lexer.cpp. The
// subfolders include this header and never the other way round.
#pragma once

#include "lines/lines.hpp"
#include "yaml_parser/error.hpp"
#include "yaml_parser/event.hpp"
#include "yaml_parser/maybe_owned_text.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace yaml_parser {

/// The longest text of a comment line after its "#", in bytes; one more fails.
inline constexpr std::size_t max_comment_bytes = 4096;

namespace lexer {

/// The one rule for the characters of a comment, wherever it stands: on a line of its own, after
/// a scalar, an alias, a property, a document marker, a directive or a block scalar header, or
/// inside a flow collection. `text` is the comment after its "#" and `at` the position of its
/// first byte. The first character outside the printable set (C0 controls other than tab, DEL,
/// C1 controls other than U+0085, U+FFFE, U+FFFF) gives "non-printable character U+XXXX is not
/// allowed in comment" at that character (InvalidCharacter). `all_printable`: the whole text
/// holds no such character, so nothing is looked at. Cost: one pass over `text`.
std::optional<Error> check_comment_text(std::string_view text, Pos at, bool all_printable);

} // namespace lexer

/// A scanner's answer: nothing started here (nothing taken), a token, or an error.
template <class T> using Scanned = std::variant<std::monostate, T, Error>;

/// A flow or plain scalar: its value (a view into the source, or an owned decoded copy) and span.
struct ScalarToken {
  MaybeOwnedText value;
  Span span;
};

/// A literal or folded block scalar: always an owned value.
struct BlockScalarToken {
  MaybeOwnedText value;
  Chomp chomp = Chomp::Clip;
  Span span;
};

/// A comment: the text after "#" (a view into the source) and the span from "#" to its end.
struct CommentToken {
  std::string_view text;
  Span span;
};

/// What follows a closing quote on its line, and the position just after the quote.
struct QuotedTail {
  std::string_view text;
  Pos pos;
};

class Lexer {
public:
  /// Borrows `text` for the lexer's whole life; primes the first line.
  explicit Lexer(std::string_view text);
  /// The same when a pass over the text has already told whether it is all printable.
  Lexer(std::string_view text, bool all_printable);

  // --- lines, markers, blank lines (lexer.cpp) ---

  /// Takes the next line (nothing at the end) and moves `current_pos` after it.
  void consume_line();
  /// The next line's first character other than space and tab is "#".
  bool is_comment_line() const;
  /// The next line starts with "---" followed by nothing, a space or a tab.
  bool is_directives_end() const;
  /// The next line starts with "..." followed by nothing, a space or a tab.
  bool is_document_end() const;
  /// The line after the next one, nothing taken.
  std::optional<Line> peek_second_line() const;
  /// Takes lines of spaces and tabs only; returns `current_pos`.
  Pos skip_empty_lines();
  /// Like `skip_empty_lines`, then drops a byte-order mark at the start of the primed line (and
  /// takes that line too when only blanks remain, again for the next line's mark).
  Pos skip_blank_lines_between_docs();
  /// Takes a whole comment line whose text is at most `max_len` bytes after "#".
  Scanned<CommentToken> try_consume_comment(std::size_t max_len);
  /// Takes a "---" (false) or "..." (true) line and whatever follows the marker on it; returns
  /// (position of the line's start, position after the line). Errors go to `marker_error`.
  /// (lexer/marker)
  std::pair<Pos, Pos> consume_marker_line(bool is_document_end);
  /// Discards a plain scalar left on a "---" line.
  void drain_inline_scalar() { inline_scalar.reset(); }
  /// Pushes back the rest of a line as the next line.
  void prepend_inline_line(const Line& line) { buf.prepend_line(line); }

  // --- scalar scanners (lexer/plain, lexer/quoted, lexer/block) ---

  /// `parent_indent` of a plain scalar that is a document's root: no block collection is open.
  static constexpr std::size_t root_indent = static_cast<std::size_t>(-1);
  /// A plain scalar from the next line, folding its continuation lines. `parent_indent`: the
  /// indentation of the innermost open block collection, 0 when none; `root_indent` for the
  /// root node, whose continuation lines may stand at any indentation. May leave an error in
  /// `pending_error` and a comment in `pending_comment`.
  std::optional<ScalarToken> try_consume_plain_scalar(std::size_t parent_indent);
  /// A double-quoted scalar; leaves what follows the closing quote in `quoted_tail`.
  Scanned<ScalarToken> try_consume_double_quoted(bool check_indent, std::size_t parent_indent);
  /// A single-quoted scalar; leaves what follows the closing quote in `quoted_tail`.
  Scanned<ScalarToken> try_consume_single_quoted(std::size_t parent_indent);
  /// "|" and ">" scalars. `parent_indent`: SIZE_MAX when no block collection is open.
  Scanned<BlockScalarToken> try_consume_literal_block_scalar(std::size_t parent_indent);
  Scanned<BlockScalarToken> try_consume_folded_block_scalar(std::size_t parent_indent);

  // --- the record ---
  LineBuffer buf;
  /// An error found after a plain scalar's text was taken; reported instead of the scalar.
  std::optional<Error> pending_error;
  /// An error in the text after a document marker.
  std::optional<Error> marker_error;
  /// A plain scalar written after "---" on the marker's line (a view into the source).
  std::optional<std::pair<std::string_view, Span>> inline_scalar;
  /// Just after the last line taken (after its break).
  Pos current_pos;
  /// A comment ending a line whose other content was already taken.
  std::optional<CommentToken> pending_comment;
  /// What is left on the closing line of a quoted scalar.
  std::optional<QuotedTail> quoted_tail;
  /// No character of the text other than CR and LF is outside the printable set: every
  /// per-line printable check would find nothing, so the scanners skip them.
  bool all_printable = false;
};

} // namespace yaml_parser
