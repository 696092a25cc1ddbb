// File-pattern matching over any bytes: the input is split at its first newline into pattern
// and path. The table-driven matcher must never crash, must finish in pattern x path steps, and
// must give the answer of the plain backtracking definition whenever that one finishes within
// its step budget.
#include "schema/association/glob.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// The definition, run by run, with a budget of steps: nothing when the budget runs out.
struct Backtracking {
  std::size_t budget = 200'000;

  std::optional<bool> match(std::string_view pattern, std::string_view path) {
    if (budget == 0) {
      return std::nullopt;
    }
    --budget;
    if (pattern.empty()) {
      return path.empty();
    }
    if (pattern[0] != '*') {
      if (path.empty() || path[0] != pattern[0]) {
        return false;
      }
      return match(pattern.substr(1), path.substr(1));
    }
    const bool double_star = pattern.size() > 1 && pattern[1] == '*';
    std::string_view rest = pattern.substr(double_star ? 2 : 1);
    if (double_star && !rest.empty() && rest[0] == '/') {
      rest.remove_prefix(1);
    }
    for (std::size_t i = 0; i <= path.size(); ++i) {
      const std::optional<bool> found = match(rest, path.substr(i));
      if (!found || *found) {
        return found;
      }
      if (!double_star && i < path.size() && path[i] == '/') {
        return false;
      }
    }
    return false;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view path =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  const bool answer = schema::association::glob_matches_inner(pattern, path);
  // A pattern matches itself when it has no star; "**" matches everything.
  if (pattern.find('*') == std::string_view::npos && pattern == path && !answer) {
    std::abort();
  }
  if (!schema::association::glob_matches_inner("**", path)) {
    std::abort();
  }
  if (pattern.size() <= 64 && path.size() <= 256) {
    Backtracking oracle;
    const std::optional<bool> expected = oracle.match(pattern, path);
    if (expected && *expected != answer) {
      std::abort();
    }
  }
  return 0;
}
