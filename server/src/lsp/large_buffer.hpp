// Buffers as large as a whole document (a message body, a publication of thousands of
// diagnostics). The process maps every block of at least `mapped_block_bytes` on its own
// (main.cpp), so such a buffer goes back to the system when it is freed instead of leaving a
// hole the size of a text in the heap: an edit of a large file would otherwise hold the old and
// the new text's place at once. Fresh pages are slow to touch on the machines this runs on, so a
// large buffer asks for huge pages, which cut that cost about 25 times.
#pragma once

#include <cstddef>
#include <string>

namespace lsp {

/// Blocks of this size or larger are mapped on their own and unmapped when freed (4 MiB).
inline constexpr std::size_t mapped_block_bytes = std::size_t{4} << 20;

/// The system's huge page (2 MiB).
inline constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

/// `buffer.reserve(size)`; a large buffer (at least `mapped_block_bytes`) is reserved by
/// `reserve_mapped`.
void reserve_large(std::string& buffer, std::size_t size);

/// Room for `size` bytes in a block mapped on its own, at least `mapped_block_bytes` whatever
/// `size` is, rounded up to whole huge pages (`huge_page_block_bytes`). Huge pages back the
/// whole 2 MiB pages of the first `size` bytes where the system offers them; what the buffer
/// holds already is copied in after that advice.
void reserve_mapped(std::string& buffer, std::size_t size);

/// The size, at least `bytes`, of a block that the allocator maps on whole huge pages (a
/// multiple of 2 MiB less its header): reserved at this size, a block of at least
/// `mapped_block_bytes` starts at a huge-page boundary, and none of it needs small pages.
constexpr std::size_t huge_page_block_bytes(std::size_t bytes) {
  // glibc puts a 16-byte header before a block it maps on its own and maps whole small pages;
  // a mapping of whole huge pages is placed at a huge-page boundary by the system. 32 short of
  // whole huge pages is the largest size whose block is mapped on exactly those pages.
  constexpr std::size_t header = 32;
  return ((bytes + header + huge_page_bytes - 1) & ~(huge_page_bytes - 1)) - header;
}

/// Asks for huge pages under the first `bytes` of a block of `room` bytes mapped on its own
/// (reserved at `huge_page_block_bytes`, at least `mapped_block_bytes`) before they are
/// written: the 2 MiB pages of its mapping up to there, including the one its first bytes share
/// with the allocator's header, and the last one when the bytes fill at least seven eighths of
/// it. For a block filled again the advice changes nothing where its pages are in. Only advice:
/// where the system cannot follow it, the block works the same.
void advise_huge_block(const void* data, std::size_t bytes, std::size_t room);

/// Hands the whole pages of a large buffer's unused capacity back to the system (a body decoded
/// in place is shorter than the body it was: its escapes took more bytes). The capacity stays;
/// writing there later gets fresh zeroed pages.
void release_unused_capacity(std::string& buffer);

/// Hands the whole pages inside [from, to) back to the system: the unused room at the end of a
/// large block that was reserved generously. The bytes there must hold nothing that is still
/// needed; writing there later gets fresh zeroed pages, small ones unless huge pages are asked
/// for there again.
void release_pages_within(const void* from, const void* to);

/// Brings in the whole pages inside [from, to) in one call, ahead of writing them: one call
/// costs a fraction of the faults of touching fresh pages one by one. Pages already in cost
/// nothing; a huge-page region comes in as one huge page.
void prefault_pages_within(const void* from, const void* to);

/// Gives the heap's free pages back to the system after the work on a text of `text_bytes` is
/// done, when that text is large (at least `mapped_block_bytes`). Such a run freed the previous
/// tree and its own temporaries; the pages the next tree does not reuse would otherwise stay
/// resident while the server idles, and on top of the next text's body when it arrives. Costs
/// a walk of the free lists and, on the next edit, the faults of the pages it then needs.
void release_free_pages_after(std::size_t text_bytes);

} // namespace lsp
