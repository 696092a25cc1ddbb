// The limits of the regex support, in one place so tests pin each value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace schema_validation::support {

/// Longest pattern a schema may use (bytes of UTF-8). The walk reports a longer one as not
/// evaluated and never asks for it; the "regex" format rejects it without compiling.
inline constexpr std::size_t kMaxPatternBytes = 1024;

/// Largest compiled program accepted, in bytes; a larger pattern does not compile. See
/// regex.cpp for how this maps onto RE2's instruction count and memory budget.
inline constexpr std::size_t kMaxProgramBytes = 524288;

/// Memory budget handed to RE2 for one expression (program and lazily built automaton together).
/// Large enough for any program within `kMaxProgramBytes`; see regex.cpp.
inline constexpr std::size_t kRegexMaxMem = 1024 * 1024;

/// Limits of one search by the backtracking engine (the patterns RE2 refuses). Reaching any of
/// them ends the search as undecided: the pattern is reported as not evaluated on that value and
/// decides nothing. Ordinary patterns use a few steps per text character; a catastrophic one
/// ("^(a+)+$" against "aaaa...b") stops at the match limit within a few milliseconds (see
/// bench/regex_bench.cpp).
/// Steps (calls of the engine's internal match function, backtracking included).
inline constexpr std::uint32_t kBacktrackMatchLimit = 100000;
/// Nested backtracking points; a repeated group over a long text needs one per repetition.
inline constexpr std::uint32_t kBacktrackDepthLimit = 10000;
/// Memory of the backtracking points, in KiB; kept per thread between searches.
inline constexpr std::uint32_t kBacktrackHeapLimitKiB = 4096;

/// Per-thread regex cache bounds. Past either one the least recently used entries are dropped
/// until the new one fits; a dropped pattern is simply compiled again when next asked for.
inline constexpr std::size_t kRegexCacheMaxEntries = 256;
/// Sum of the compiled program sizes (as counted against `kMaxProgramBytes`) plus the pattern
/// texts held by one thread's cache, in bytes. The matching automaton each expression builds
/// lazily while searching is bounded separately, per expression, by `kRegexMaxMem`.
inline constexpr std::size_t kRegexCacheMaxBytes = 8 * 1024 * 1024;

} // namespace schema_validation::support
