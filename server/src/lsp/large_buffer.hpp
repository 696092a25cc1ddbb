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

/// `buffer.reserve(size)`; a large buffer's pages are backed by huge pages where the system
/// offers them. Call it before writing: pages already touched keep their size.
void reserve_large(std::string& buffer, std::size_t size);

/// Hands the whole pages of a large buffer's unused capacity back to the system (a body decoded
/// in place is shorter than the body it was: its escapes took more bytes). The capacity stays;
/// writing there later gets fresh zeroed pages.
void release_unused_capacity(std::string& buffer);

/// Hands the whole pages inside [from, to) back to the system: the unused room at the end of a
/// large block that was reserved generously. The bytes there must hold nothing that is still
/// needed; writing there later gets fresh zeroed pages.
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
