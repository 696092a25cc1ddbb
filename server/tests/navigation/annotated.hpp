// Annotated test inputs: "^" marks the cursor and "[[" ... "]]" an expected range (ranges may
// nest). `annotate` strips the marks and gives the clean text, the cursor and the ranges in the
// order their "[[" appear, as byte offsets and as editor positions counted in Unicode scalar
// values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp_types/basic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/pos.hpp"

namespace test_support {

struct Annotated {
  std::string text;
  std::optional<lsp_types::Position> cursor;
  std::optional<std::uint32_t> offset; ///< the cursor as a byte offset of `text`
  std::vector<lsp_types::Range> ranges;
  std::vector<yaml_parser::Span> spans; ///< the same ranges as byte spans of `text`
};

inline Annotated annotate(std::string_view marked) {
  Annotated out;
  std::optional<std::uint32_t> cursor;
  std::vector<std::size_t> open; // indices into out.spans of unclosed ranges
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const auto here = static_cast<std::uint32_t>(out.text.size());
    if (marked.substr(i, 2) == "[[") {
      open.push_back(out.spans.size());
      out.spans.push_back(yaml_parser::Span{here, here});
      ++i;
    } else if (marked.substr(i, 2) == "]]" && !open.empty()) {
      out.spans[open.back()].end = here;
      open.pop_back();
      ++i;
    } else if (marked[i] == '^') {
      cursor = here;
    } else {
      out.text += marked[i];
    }
  }
  const yaml_parser::LineIndex index(out.text);
  out.offset = cursor;
  if (cursor)
    out.cursor = lsp_types::position_at(index, *cursor);
  for (const auto& span : out.spans)
    out.ranges.push_back(lsp_types::range_of(index, span));
  return out;
}

} // namespace test_support
