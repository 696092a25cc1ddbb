#include "decorators/source_place.hpp"

#include <algorithm>

namespace decorators::detail {

using yaml_parser::Node;
using yaml_parser::ScalarStyle;
using yaml_parser::Span;

ScalarPlacer::ScalarPlacer(const Node::Scalar& scalar, std::string_view source)
    : value_(scalar.value.view()) {
  const std::size_t end = std::min<std::size_t>(scalar.loc.end, source.size());
  std::size_t start = std::min<std::size_t>(scalar.loc.start, end);
  std::size_t content_end = end;
  switch (scalar.style.kind) {
  case ScalarStyle::SingleQuoted:
  case ScalarStyle::DoubleQuoted:
    // The quotes are no content; a scalar cut short by the end of the text has no closing one.
    if (start < end)
      ++start;
    if (content_end > start && source[content_end - 1] == source[start - 1])
      --content_end;
    break;
  case ScalarStyle::Literal:
  case ScalarStyle::Folded: {
    // The content starts on the line after the header ("|-  # note" may hold anything).
    const std::size_t line_break = source.substr(start, end - start).find_first_of("\r\n");
    start = line_break == std::string_view::npos ? end : start + line_break + 1;
    break;
  }
  case ScalarStyle::Plain:
    break;
  }
  content_start_ = start;
  content_ = source.substr(start, content_end - start);
  verbatim_ = content_.starts_with(value_);
  budget_ = 4 * content_.size() + 4096;
}

std::optional<Span> ScalarPlacer::place(std::size_t begin, std::size_t end) {
  if (begin > end || end > value_.size())
    return std::nullopt;
  if (verbatim_)
    return Span{static_cast<std::uint32_t>(content_start_ + begin),
                static_cast<std::uint32_t>(content_start_ + end)};
  const std::string_view piece = value_.substr(begin, end - begin);
  if (piece.empty() || cursor_ > content_.size())
    return std::nullopt;
  // A lookup that fails reads the rest of the content; the budget keeps a scalar full of
  // pieces that stand nowhere from costing its length squared.
  // The same text that stood nowhere after an earlier cursor stands nowhere after this one.
  if (auto failed = missing_.find(piece); failed != missing_.end() && failed->second <= cursor_)
    return std::nullopt;
  if (budget_ == 0)
    return std::nullopt;
  const std::size_t at = content_.find(piece, cursor_);
  const std::size_t read = (at == std::string_view::npos ? content_.size() : at) - cursor_;
  budget_ = read >= budget_ ? 0 : budget_ - read;
  if (at == std::string_view::npos) {
    missing_.try_emplace(piece, cursor_);
    return std::nullopt;
  }
  cursor_ = at + piece.size();
  return Span{static_cast<std::uint32_t>(content_start_ + at),
              static_cast<std::uint32_t>(content_start_ + cursor_)};
}

} // namespace decorators::detail
