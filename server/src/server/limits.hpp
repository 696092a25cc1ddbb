// The server's own fixed limits; each says what happens at the limit.
#pragma once

#include <cstddef>

namespace server::limits {

/// Texts of at least this many bytes (64 KiB) have their long pure work (parse, lint, schema
/// validation, formatting, the largest queries) done on the blocking pool; smaller ones are
/// worked on inline. Measured (bench/responsiveness_bench.cpp, CPU time): parse and lint take
/// 0.07 ms at 4 KiB, 0.36 ms at 16 KiB and 1.5 ms at 64 KiB, so below this size a request behind
/// such work waits a few milliseconds at most; a hand-over to a pool thread and back costs
/// 0.02-0.08 ms, which the many small texts are spared.
inline constexpr std::size_t pool_from_text_bytes = std::size_t{64} << 10;

/// Most positions one textDocument/selectionRange request may ask for (10,000: an editor asks for
/// one per cursor). A request with more is answered with an invalid-params error and nothing is
/// worked out: each position's chain is a part of the answer, up to the text's nesting depth.
inline constexpr std::size_t max_selection_positions = 10000;

/// Above this many positions (256) a selection request is worked out on the blocking pool even
/// for a small text.
inline constexpr std::size_t inline_selection_positions = 256;

} // namespace server::limits
