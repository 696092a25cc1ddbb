// Folding ranges, selection ranges and semantic tokens of any bytes, loaded as the server loads
// them (nesting 256), in a column unit and at positions drawn from a hash of the input: the
// answers must keep the rules of validity.hpp (folds start before they end, selection chains
// hold their position and grow outward, tokens stay on their line, non-empty and in order). The
// outline cut to a drawn number of symbols holds exactly that many (or all), each one the same
// as in the whole outline.
#include "validity.hpp"

#include "analysis/symbols/symbols.hpp"

#include "yaml_parser/loader.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "analysis_fuzz: %s\n", what.c_str());
  std::abort();
}

// xorshift64 from an FNV-1a hash of the input: positions that follow the input, not the run.
struct Draw {
  std::uint64_t state;
  explicit Draw(std::string_view bytes) : state(1469598103934665603ull) {
    for (unsigned char c : bytes)
      state = (state ^ c) * 1099511628211ull;
    if (state == 0)
      state = 1;
  }
  std::uint32_t below(std::uint32_t n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return n == 0 ? 0 : static_cast<std::uint32_t>(state % n);
  }
};

// Whether `cut` is `whole` with lists cut short: the same symbols, in the same places.
bool same_prefix(std::span<const analysis::symbols::DocumentSymbol> cut,
                 std::span<const analysis::symbols::DocumentSymbol> whole) {
  if (cut.size() > whole.size())
    return false;
  for (std::size_t i = 0; i < cut.size(); ++i) {
    const auto& a = cut[i];
    const auto& b = whole[i];
    if (a.name != b.name || a.detail != b.detail || a.kind != b.kind ||
        !(a.selection_span == b.selection_span) || !same_prefix(a.children, b.children))
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Draw draw(bytes);
  const auto unit = draw.below(2) ? yaml_parser::ColumnUnit::Utf16CodeUnits
                                  : yaml_parser::ColumnUnit::ScalarValues;
  auto index = std::make_shared<const yaml_parser::LineIndex>(
      std::make_shared<const std::string>(bytes), unit);
  yaml_parser::Loader loader;
  loader.max_nesting_depth = 256;
  std::vector<yaml_parser::Document> documents;
  if (auto loaded = loader.load(index))
    documents = std::move(*loaded);

  if (auto problem = analysis_testing::check_folds(documents, *index); !problem.empty())
    fail(problem);
  if (auto problem = analysis_testing::check_tokens(documents, *index); !problem.empty())
    fail(problem);

  const auto whole = analysis::symbols::document_symbols(documents);
  const std::size_t limit = draw.below(static_cast<std::uint32_t>(whole.total()) + 2);
  const auto cut = analysis::symbols::document_symbols(documents, limit);
  if (cut.total() != std::min(limit, whole.total()))
    fail("the outline cut to " + std::to_string(limit) + " holds " + std::to_string(cut.total()) +
         " of " + std::to_string(whole.total()) + " symbols");
  if (!same_prefix(cut.top(), whole.top()))
    fail("the cut outline differs from the whole one");

  // Positions on and around the text's lines: inside, at the end, past the end of a line, below
  // the last line, and in the middle of a UTF-16 pair.
  std::vector<lsp_types::Position> positions;
  const std::uint32_t count = 1 + draw.below(16);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t line = draw.below(index->line_count() + 2);
    const std::uint32_t length =
        line < index->line_count() ? index->line_character(index->line_end(line)).second : 0;
    positions.push_back({line, draw.below(length + 3)});
  }
  if (auto problem = analysis_testing::check_selection(documents, *index, positions);
      !problem.empty())
    fail(problem);
  return 0;
}
