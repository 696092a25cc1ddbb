// Compiled regular expressions of schemas: compiling with the pattern rewrite and the
// compiled-size limit, unanchored search, and the per-thread cache that the pattern keyword,
// patternProperties and the evaluated-property test share. Schema patterns are ECMA-262, so two
// engines stand behind one handle (both kept out of this header): RE2 first, linear in the text,
// and only for what RE2 refuses (lookaround, backreferences, large repeats) PCRE2, a backtracking
// engine held to match, depth and heap limits so that no pattern runs away.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace re2 {
class RE2;
}
struct pcre2_real_code_8; // PCRE2's compiled pattern (pcre2_code_8)

namespace schema_validation::support {

/// What one search found. `undecided`: the backtracking engine stopped at one of its limits
/// (see limits.hpp) before it knew; the linear engine always decides.
enum class SearchResult { no_match, match, undecided };

/// A shared handle to one compiled expression: copying is cheap, the expression is immutable and
/// safe to search from several threads.
class Regex {
public:
  enum class Engine { linear, backtracking };

  explicit Regex(std::shared_ptr<const re2::RE2> re) : re_(std::move(re)) {}
  explicit Regex(std::shared_ptr<const pcre2_real_code_8> code) : code_(std::move(code)) {}

  /// Whether the expression matches anywhere in `text` (unanchored; an anchor has to be written
  /// in the pattern). Linear in the text length for the linear engine; the backtracking engine
  /// allocates nothing after its thread's first search and gives `undecided` at its limits.
  SearchResult search(std::string_view text) const;

  /// Size of the compiled program in bytes, as counted against `kMaxProgramBytes`.
  std::size_t program_bytes() const;

  Engine engine() const { return code_ ? Engine::backtracking : Engine::linear; }

private:
  std::shared_ptr<const re2::RE2> re_;
  std::shared_ptr<const pcre2_real_code_8> code_;
};

/// Compiles `pattern` (after `rewrite_pattern`) case-sensitively, Unicode-aware and unanchored:
/// with RE2 when it can, else with the backtracking engine. `std::nullopt` when neither compiles it
/// (a syntax neither reads, such as a variable-length lookbehind; invalid UTF-8; a program over
/// `kMaxProgramBytes` in both). No cache; cost grows with the pattern's program size.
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
