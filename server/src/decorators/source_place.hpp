// Where a piece of a scalar's loaded value stands in the source. A color or a link is found in
// the value, but the editor needs the characters it replaces or underlines in the text: for a
// scalar written verbatim on its line (plain, or quoted without escapes) the value's bytes are the
// source's bytes from the first content byte on; otherwise (escapes, folded line breaks,
// indentation of block scalars) the piece is looked up in the source, in order, and is placed
// only where the same bytes stand there.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace decorators::detail {

class ScalarPlacer {
public:
  /// `source` is the whole text the scalar's span refers to.
  ScalarPlacer(const yaml_parser::Node::Scalar& scalar, std::string_view source);

  /// The source bytes of value bytes [begin, end). Calls come in increasing order of `begin`,
  /// each piece after the previous one. `std::nullopt` when the piece's bytes stand nowhere in the
  /// rest of the scalar's source (a color written across a folded line break, an escaped
  /// character).
  std::optional<yaml_parser::Span> place(std::size_t begin, std::size_t end);

private:
  std::string_view value_;
  std::string_view content_; ///< the scalar's source without quotes or block header
  std::size_t content_start_ = 0;
  std::size_t cursor_ = 0; ///< in `content_`: where the next lookup starts
  std::size_t budget_ = 0; ///< content bytes lookups may still read
  /// Pieces (views into the value) found nowhere from the cursor they were looked up at.
  std::unordered_map<std::string_view, std::size_t> missing_;
  bool verbatim_ = false;
};

} // namespace decorators::detail
