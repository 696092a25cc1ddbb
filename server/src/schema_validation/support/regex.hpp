// Compiled regular expressions of schemas (RE2 underneath, kept out of this header): compiling
// with the pattern rewrite and the compiled-size limit, unanchored search, and the per-thread
// cache that the pattern keyword, patternProperties and the evaluated-property test share.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace re2 {
class RE2;
}

namespace schema_validation::support {

/// A shared handle to one compiled expression: copying is cheap, the expression is immutable and
/// safe to search from several threads.
class Regex {
public:
  explicit Regex(std::shared_ptr<const re2::RE2> re) : re_(std::move(re)) {}

  /// True when the expression matches anywhere in `text` (unanchored; an anchor has to be written
  /// in the pattern). Linear in the text length.
  bool search(std::string_view text) const;

  /// Size of the compiled program in bytes, as counted against `kMaxProgramBytes`.
  std::size_t program_bytes() const;

private:
  std::shared_ptr<const re2::RE2> re_;
};

/// Compiles `pattern` (after `rewrite_pattern`) case-sensitively, Unicode-aware and unanchored.
/// None when it does not compile: a syntax RE2 lacks (lookaround, backreferences), invalid UTF-8,
/// or a program over `kMaxProgramBytes`. No cache; cost grows with the pattern's program size.
std::optional<Regex> compile_regex(std::string_view pattern);

/// `compile_regex` through this thread's cache: each distinct pattern text is compiled once
/// while its entry stays cached, failures included. The cache is bounded (see limits.hpp); an
/// evicted pattern compiles again to the same result. Callers pass at most `kMaxPatternBytes`.
std::optional<Regex> get_regex(std::string_view pattern);

/// What this thread's cache holds now (for tests and diagnostics).
struct RegexCacheStats {
  std::size_t entries = 0;
  std::size_t bytes = 0; ///< program bytes plus pattern text bytes
};
RegexCacheStats regex_cache_stats();

} // namespace schema_validation::support
