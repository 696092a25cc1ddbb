// Test support for the document queries: annotated inputs ("^" marks a cursor, "[[" and "]]" an
// expected range, nested ranges allowed) and the loaded text they stand for.
#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lsp_types/basic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/loader.hpp"
#include "yaml_parser/pos.hpp"

namespace analysis_testing {

/// Text without its marks, and the marks as byte offsets into it.
struct Annotated {
  std::string code;
  std::vector<std::uint32_t> cursors;
  std::vector<yaml_parser::Span> ranges; ///< in the order their "]]" close

  explicit Annotated(std::string_view marked) {
    std::vector<std::uint32_t> open;
    for (std::size_t i = 0; i < marked.size(); ++i) {
      const auto here = static_cast<std::uint32_t>(code.size());
      if (marked.substr(i, 2) == "[[") {
        open.push_back(here);
        ++i;
      } else if (marked.substr(i, 2) == "]]" && !open.empty()) {
        ranges.push_back({open.back(), here});
        open.pop_back();
        ++i;
      } else if (marked[i] == '^') {
        cursors.push_back(here);
      } else {
        code += marked[i];
      }
    }
  }
};

/// A text loaded as the server loads it, with columns in `unit`. `documents` is empty when the
/// text did not load (`loaded` false) or holds none.
struct Loaded {
  std::shared_ptr<const yaml_parser::LineIndex> index;
  std::vector<yaml_parser::Document> documents;
  bool loaded = false;

  explicit Loaded(std::string text,
                  yaml_parser::ColumnUnit unit = yaml_parser::ColumnUnit::ScalarValues)
      : index(std::make_shared<const yaml_parser::LineIndex>(
            std::make_shared<const std::string>(std::move(text)), unit)) {
    auto result = yaml_parser::Loader{}.load(index);
    loaded = result.has_value();
    if (loaded)
      documents = std::move(*result);
  }

  lsp_types::Position position(std::uint32_t offset) const {
    return lsp_types::position_at(*index, offset);
  }
  lsp_types::Range range(yaml_parser::Span span) const { return lsp_types::range_of(*index, span); }
};

inline std::string to_string(const lsp_types::Position& p) {
  return std::to_string(p.line) + ":" + std::to_string(p.character);
}

inline std::string to_string(const lsp_types::Range& r) {
  return to_string(r.start) + "-" + to_string(r.end);
}

/// The text with every "\n" written as "\r\n".
inline std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

/// U+1F600 (four bytes, two UTF-16 code units, one scalar value).
inline constexpr std::string_view kEmoji = "\xf0\x9f\x98\x80";

} // namespace analysis_testing
