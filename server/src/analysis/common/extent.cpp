#include "analysis/common/extent.hpp"
#include "yaml_parser/ascii.hpp"

#include <algorithm>
#include <cstring>

namespace analysis::common {

using yaml_parser::ascii::is_blank_or_break;

namespace {

// A quoted scalar ends at its closing quote; a multi-line one's span runs on past the comment
// and the line break after it. Unclosed (never in a loaded tree): the whole span.
std::uint32_t quoted_end(std::string_view text, yaml_parser::Span span, char quote) {
  const std::uint32_t end =
      std::min<std::uint32_t>(span.end, static_cast<std::uint32_t>(text.size()));
  for (std::uint32_t i = span.start + 1; i < end; ++i) {
    const char c = text[i];
    if (quote == '"' && c == '\\') {
      ++i; // the escaped character
    } else if (c == quote) {
      if (quote == '\'' && i + 1 < end && text[i + 1] == '\'')
        ++i; // '' stands for one quote
      else
        return i + 1;
    }
  }
  return end;
}

// A plain scalar's text never holds a "#" after a blank or a line break (that starts a
// comment), so the first one in its span is where a comment after a multi-line scalar begins.
std::uint32_t plain_end(std::string_view text, yaml_parser::Span span) {
  const std::uint32_t end =
      std::min<std::uint32_t>(span.end, static_cast<std::uint32_t>(text.size()));
  for (std::uint32_t i = span.start + 1; i < end; ++i) {
    // Most scalars hold no "#" at all: let memchr find the candidates.
    const void* hash = std::memchr(text.data() + i, '#', end - i);
    if (hash == nullptr)
      break;
    i = static_cast<std::uint32_t>(static_cast<const char*>(hash) - text.data());
    if (is_blank_or_break(text[i - 1]))
      return trimmed_end(text, {span.start, i});
  }
  return trimmed_end(text, {span.start, end});
}

} // namespace

std::uint32_t child_content_end(const yaml_parser::Node& child, std::uint32_t parent_start,
                                std::string_view text) {
  const std::uint32_t start = child.loc().start;
  const std::uint32_t end = content_end(child, text);
  if (end > start)
    return end;
  // An empty node stands where its indicator's line ends ("-" or ":"), though its span may
  // sit where the next line starts.
  return trimmed_end(text, {parent_start, start});
}

std::uint32_t scalar_content_end(std::string_view text, const yaml_parser::Node::Scalar& scalar) {
  const yaml_parser::Span span = scalar.loc;
  if (span.end <= span.start)
    return span.start;
  switch (scalar.style.kind) {
  case yaml_parser::ScalarStyle::SingleQuoted:
    return quoted_end(text, span, '\'');
  case yaml_parser::ScalarStyle::DoubleQuoted:
    return quoted_end(text, span, '"');
  case yaml_parser::ScalarStyle::Plain:
    return plain_end(text, span);
  default:
    return trimmed_end(text, span);
  }
}

std::uint32_t trimmed_end(std::string_view text, yaml_parser::Span span) {
  std::uint32_t end = std::min<std::uint32_t>(span.end, static_cast<std::uint32_t>(text.size()));
  while (end > span.start && is_blank_or_break(text[end - 1]))
    --end;
  return std::max(end, std::min(span.start, span.end));
}

std::uint32_t content_end(const yaml_parser::Node& node, std::string_view text) {
  if (const auto* scalar = node.get<yaml_parser::Node::Scalar>())
    return scalar_content_end(text, *scalar);
  const yaml_parser::Span span = node.loc();
  std::uint32_t end = 0;
  bool found = false;
  if (const auto* mapping = node.get<yaml_parser::Node::Mapping>()) {
    if (!mapping->entries.empty()) {
      const auto& [key, value] = mapping->entries.back();
      end = std::max(child_content_end(key, span.start, text),
                     child_content_end(value, span.start, text));
      found = true;
    }
  } else if (const auto* sequence = node.get<yaml_parser::Node::Sequence>()) {
    if (!sequence->items.empty()) {
      end = child_content_end(sequence->items.back(), span.start, text);
      found = true;
    }
  }
  if (!found || end <= span.start)
    return trimmed_end(text, span);
  // Children lie inside their parent's span; clamp all the same, so callers can rely on it.
  return std::clamp(end, span.start, std::max(span.start, span.end));
}

yaml_parser::Span content_span(const yaml_parser::Node& node, std::string_view text) {
  const yaml_parser::Span span = node.loc();
  return {span.start, content_end(node, text)};
}

std::uint32_t line_of(const yaml_parser::LineIndex& index, std::uint32_t offset) {
  const auto& breaks = index.breaks();
  return static_cast<std::uint32_t>(std::lower_bound(breaks.begin(), breaks.end(), offset) -
                                    breaks.begin());
}

} // namespace analysis::common
