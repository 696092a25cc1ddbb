// The server's own fixed limits; each says what happens at the limit.
#pragma once

#include <cstddef>

namespace server::limits {

/// Texts of at least this many bytes (64 KiB) have their long pure work (parse, lint, schema
/// validation, formatting, the largest queries) done on the blocking pool; smaller ones are
/// worked on inline. At this size that work takes about a millisecond, the same order as the
/// hand-over to a pool thread and back (bench/pool_bench.cpp measures both), so below it the
/// hop would cost more than the other jobs gain.
inline constexpr std::size_t pool_from_text_bytes = std::size_t{64} << 10;

} // namespace server::limits
