// Limits of schema compilation and reference resolution. Each one cuts work off silently: a
// value past a limit compiles to nothing, a reference past one stays an unresolved record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace schema::limits {

/// Deepest nesting that still compiles: a value at depth 32 compiles, one at 33 yields nothing.
/// The reference resolver applies the same bound, so a reference met at depth 31 or deeper is
/// never followed.
inline constexpr std::uint64_t max_depth = 32;

/// Most records one compilation may create. Past it, every further reference stays an
/// unresolved, reference-only record (which allows everything); schemas without references
/// are bounded by their own size and never reach it in practice.
inline constexpr std::size_t max_records_per_compilation = 200'000;

/// Most documents downloaded for references during one top-level load.
inline constexpr std::size_t max_remote_documents = 20;

} // namespace schema::limits
