// Quoted scalars: the one-line scan of a double-quoted scalar with its escapes, and the "''"
// unescaping of single-quoted text. The scanners themselves are `Lexer` methods (quoted.cpp).
#pragma once

#include "yaml_parser/error.hpp"
#include "yaml_parser/maybe_owned_text.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace yaml_parser::lexer::quoted {

/// Decoded values of one scalar are at most 1 MiB.
inline constexpr std::size_t max_scalar_bytes = 1024 * 1024;

/// The part of a double-quoted value that comes from one line: a view into the source or an
/// owned decoded text.
class DoubleQuotedValue {
public:
  MaybeOwnedText text;
  /// Appends this part to `out` (an owned part is released afterwards).
  void push_into(std::string& out);
};

/// The closing quote was on this line.
struct DoubleQuotedClosed {
  DoubleQuotedValue value;
  std::string_view rest; ///< after the closing quote, to the end of the line
  Pos after_quote;       ///< just after the closing quote
};

/// The line ended inside the scalar.
struct DoubleQuotedOpen {
  DoubleQuotedValue value;
  bool escaped_break = false; ///< the line ended with a backslash
};

using DoubleQuotedLine = std::variant<DoubleQuotedClosed, DoubleQuotedOpen, Error>;

/// Scans `text` (after the opening quote, or a continuation line after its leading blanks),
/// starting at `start`.
DoubleQuotedLine scan_double_quoted_line(std::string_view text, Pos start, bool all_printable);

/// The first `length` bytes of `text` with every "''" replaced by "'".
std::string unescape_single_quoted(std::string_view text, std::size_t length);

} // namespace yaml_parser::lexer::quoted
