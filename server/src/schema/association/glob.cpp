#include "schema/association/glob.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace schema::association {
namespace {

// Rows of the match table kept at once: row i reads rows i + 1, i + 2 and i + 3 ("**/" skips
// three pattern bytes), and itself.
constexpr std::size_t kRows = 4;
// Paths up to this many bytes keep the table on the stack.
constexpr std::size_t kInlinePath = 256;

} // namespace

bool glob_matches_inner(std::string_view pattern, std::string_view path) {
  // Without a star the pattern is one literal.
  if (pattern.find('*') == std::string_view::npos) {
    return pattern == path;
  }
  // The literal head and tail must match as they stand; this settles most catalog patterns
  // ("**/x.yml" against a path not ending in "x.yml") without building the table.
  const std::size_t head = pattern.find('*');
  if (path.substr(0, head) != pattern.substr(0, head)) {
    return false;
  }
  const std::size_t last_star = pattern.rfind('*');
  std::string_view tail = pattern.substr(last_star + 1);
  // A run of stars reads as pairs ("**") from its left end, and an odd last star as a single
  // "*". When the run ends in a pair, a "/" right after it goes with the stars.
  std::size_t run = 0;
  while (run <= last_star && pattern[last_star - run] == '*') {
    ++run;
  }
  if (run % 2 == 0 && !tail.empty() && tail.front() == '/') {
    tail.remove_prefix(1);
  }
  if (path.size() < head + tail.size() || path.substr(path.size() - tail.size()) != tail) {
    return false;
  }

  // match(i, j): does pattern[i..] match path[j..]? Rows run from the pattern's end to its
  // start, and within a row j runs from the path's end, so every cell reads only cells already
  // computed. Row i lives in slot i % kRows.
  const std::size_t n = path.size();
  const std::size_t width = n + 1;
  std::array<std::uint8_t, kRows*(kInlinePath + 1)> inline_cells;
  std::vector<std::uint8_t> heap_cells;
  std::uint8_t* cells = inline_cells.data();
  if (n > kInlinePath) {
    heap_cells.resize(kRows * width);
    cells = heap_cells.data();
  }
  auto row = [&](std::size_t i) { return cells + (i % kRows) * width; };

  const std::size_t m = pattern.size();
  {
    std::uint8_t* last = row(m);
    for (std::size_t j = 0; j < n; ++j) {
      last[j] = 0;
    }
    last[n] = 1; // the empty pattern matches only the empty rest
  }
  for (std::size_t i = m; i-- > 0;) {
    std::uint8_t* cur = row(i);
    const char c = pattern[i];
    if (c != '*') {
      const std::uint8_t* next = row(i + 1);
      cur[n] = 0;
      for (std::size_t j = 0; j < n; ++j) {
        cur[j] = static_cast<std::uint8_t>(path[j] == c && next[j + 1] != 0);
      }
    } else if (i + 1 < m && pattern[i + 1] == '*') {
      // "**": the rest (after a "/" directly behind the stars, which goes with them) may
      // start at any position from j on.
      const std::size_t rest = (i + 2 < m && pattern[i + 2] == '/') ? i + 3 : i + 2;
      const std::uint8_t* after = row(rest);
      cur[n] = after[n];
      for (std::size_t j = n; j-- > 0;) {
        cur[j] = static_cast<std::uint8_t>(after[j] != 0 || cur[j + 1] != 0);
      }
    } else {
      // "*": the rest starts here, or the star takes one more byte that is not "/".
      const std::uint8_t* next = row(i + 1);
      cur[n] = next[n];
      for (std::size_t j = n; j-- > 0;) {
        cur[j] = static_cast<std::uint8_t>(next[j] != 0 || (path[j] != '/' && cur[j + 1] != 0));
      }
    }
  }
  return row(0)[0] != 0;
}

} // namespace schema::association
