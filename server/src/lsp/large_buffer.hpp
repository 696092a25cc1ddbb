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

} // namespace lsp
