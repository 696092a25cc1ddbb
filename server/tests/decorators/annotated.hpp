// Test inputs with their expected ranges written in: "[[" and "]]" around each expected range.
// The marks are removed; each range becomes a byte span of the clean text, in text order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "yaml_parser/pos.hpp"

namespace decorators_test {

struct Annotated {
  std::string text;
  std::vector<yaml_parser::Span> spans;
};

inline Annotated annotate(std::string_view marked) {
  Annotated out;
  std::uint32_t open = 0;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked.substr(i, 2) == "[[") {
      open = static_cast<std::uint32_t>(out.text.size());
      ++i;
    } else if (marked.substr(i, 2) == "]]") {
      out.spans.push_back({open, static_cast<std::uint32_t>(out.text.size())});
      ++i;
    } else {
      out.text += marked[i];
    }
  }
  return out;
}

} // namespace decorators_test
