// Advice to the system about the pages under a range of memory. Touching fresh pages is what
// large memory mostly costs on the machines the server runs on (about 9.5 µs per small page):
// pages written whole right away come in with one call, a large region fills on huge pages (one
// fault per 2 MiB instead of 512), and room no longer used goes back. Every call is only advice:
// where the system does not follow it, the memory works the same.
#pragma once

#include <cstddef>

namespace large_memory {

/// The system's small page (4 KiB).
inline constexpr std::size_t small_page_bytes = 4096;
/// The system's huge page (2 MiB).
inline constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

/// Brings in the whole small pages inside [from, to) in one call, ahead of writing them: one call
/// costs a fraction of the faults of touching fresh pages one by one. Pages already in cost
/// nothing; a huge-page region comes in as one huge page.
void prefault(const void* from, const void* to);

/// Asks for huge pages under the whole 2 MiB pages inside [from, to), before they are touched (a
/// region whose first page is in already stays on small pages).
void ask_huge_pages(const void* from, const void* to);

/// Hands the whole small pages inside [from, to) back to the system: room that holds nothing
/// still needed. Writing there later gets fresh zeroed pages, small ones unless huge pages are
/// asked for there again.
void release(const void* from, const void* to);

/// Asks for huge pages under the first `bytes` of a block of `room` bytes mapped on its own (see
/// `huge_page_block_bytes` in buffers.hpp) before they are written: the 2 MiB pages of its
/// mapping up to there, including the one its first bytes share with the allocator's header,
/// and the last one when the bytes fill at least seven eighths of it. For a block filled again
/// the advice changes nothing where its pages are in.
void advise_huge_block(const void* data, std::size_t bytes, std::size_t room);

} // namespace large_memory
