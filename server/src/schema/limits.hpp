// Limits of schema loading, compilation and reference resolution. The compilation limits cut
// work off silently (a value past a limit compiles to nothing, a reference past one stays an
// unresolved record); the download limits end a load with a `SchemaError`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace schema::limits {

/// Deepest plain nesting that still compiles: a value at depth 32 compiles, one at 33 yields
/// nothing. A reference target starts again at depth 0 (it is compiled once, wherever it is
/// referenced from), so references are followed at any depth.
inline constexpr std::uint64_t max_depth = 32;

/// Most references followed one after the other from one place (a reference to an object that
/// is itself only a reference, and so on). A longer chain stays an unresolved, reference-only
/// record, as a chain that comes back to where it passed does.
inline constexpr std::size_t max_reference_hops = 64;

/// Most records one compilation may create. Past it, every further reference stays an
/// unresolved, reference-only record (which allows everything); schemas without references
/// are bounded by their own size and never reach it in practice.
inline constexpr std::size_t max_records_per_compilation = 200'000;

/// Most documents downloaded for references during one top-level load. A reference to a 21st
/// document not yet in the cache stays unresolved; nothing is reported.
inline constexpr std::size_t max_remote_documents = 20;

/// Longest schema URL the policy accepts, in bytes of the text as given: 2048 bytes pass, one
/// more fails with "URL exceeds maximum length".
inline constexpr std::size_t max_url_bytes = 2048;

/// Largest schema body accepted, in bytes after decompression: exactly this many are parsed,
/// one more fails the load with `SchemaError::Kind::SizeLimitExceeded`.
inline constexpr std::size_t max_body_bytes = 5'242'880;

/// Deepest JSON nesting a downloaded document may have: a value 50 levels below the root
/// passes, 51 fails the load with `SchemaError::Kind::DepthLimitExceeded`.
inline constexpr std::uint64_t max_json_depth = 50;

/// Most characters of a content type quoted in "Unexpected content type: {0}"; the rest is cut.
inline constexpr std::size_t max_content_type_chars = 256;

} // namespace schema::limits
