// The rules an editor holds every answer of the structural queries to, checked over any text:
// folds start before they end and stay inside the text; each requested position (through the
// handler's conversion to a byte offset) gets a selection chain whose spans hold the offset,
// stay inside the text and grow outward; semantic tokens lie on one line,
// inside it, are never empty and come in order without overlap. Shared by the corpus test and the
// fuzz target; a violation comes back as a description, none as the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/folding/folding.hpp"
#include "analysis/selection/selection.hpp"
#include "analysis/semantic_tokens/semantic_tokens.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/node.hpp"

namespace analysis_testing {

inline std::string check_folds(const std::vector<yaml_parser::Document>& documents,
                               const yaml_parser::LineIndex& index) {
  const auto folds = analysis::folding::folding_ranges(documents, index);
  for (const auto& f : folds) {
    if (f.start_line >= f.end_line)
      return "fold " + std::to_string(f.start_line) + "-" + std::to_string(f.end_line) +
             " does not start before it ends";
    if (f.end_line >= index.line_count())
      return "fold ends past the last line";
  }
  return {};
}

inline std::string check_selection(const std::vector<yaml_parser::Document>& documents,
                                   const yaml_parser::LineIndex& index,
                                   const std::vector<lsp_types::Position>& positions) {
  // As the handler asks: each position through its byte offset. (The chain's way back to editor
  // positions is the handler's, checked with it.)
  const auto text_size = static_cast<std::uint32_t>(index.source().size());
  for (const auto& p : positions) {
    const std::uint32_t offset = lsp_types::offset_of(index, p);
    const auto chain = analysis::selection::selection_chain(documents, index.source(), offset);
    const std::string at = " at " + std::to_string(p.line) + ":" + std::to_string(p.character);
    for (std::size_t j = 0; j < chain.size(); ++j) {
      const auto& s = chain[j];
      if (!(s.start <= offset && offset <= s.end))
        return "selection span does not hold its offset" + at;
      if (text_size < s.end)
        return "selection span ends past the text" + at;
      if (j > 0 &&
          (s == chain[j - 1] || !(s.start <= chain[j - 1].start) || !(chain[j - 1].end <= s.end)))
        return "selection chain does not grow outward" + at;
    }
  }
  return {};
}

inline std::string check_tokens(const std::vector<yaml_parser::Document>& documents,
                                const yaml_parser::LineIndex& index) {
  const auto data = analysis::semantic_tokens::semantic_tokens(documents, index);
  if (data.size() % 5 != 0)
    return "token data not made of fives";
  const auto raw = analysis::semantic_tokens::raw_tokens(documents, index);
  if (raw.size() * 5 != data.size())
    return "encoded and raw tokens differ";
  std::uint32_t line = 0, start = 0, previous_end = 0;
  for (std::size_t i = 0; i < data.size(); i += 5) {
    const std::string at = " (token " + std::to_string(i / 5) + ")";
    const bool same_line = data[i] == 0;
    line += data[i];
    start = same_line ? start + data[i + 1] : data[i + 1];
    const std::uint32_t length = data[i + 2];
    const auto& r = raw[i / 5];
    if (r.line != line || r.start != start || r.length != length)
      return "encoding does not decode to the raw token" + at;
    if (length == 0)
      return "empty token" + at;
    if (line >= index.line_count())
      return "token past the last line" + at;
    const std::uint32_t line_length = index.line_character(index.line_end(line)).second;
    if (start + length > line_length)
      return "token runs past its line" + at;
    if (i > 0 && same_line && start < previous_end)
      return "tokens out of order or overlapping" + at;
    if (data[i + 3] > 7 || data[i + 4] > 1)
      return "token type or modifier outside the legend" + at;
    previous_end = start + length;
  }
  return {};
}

} // namespace analysis_testing
