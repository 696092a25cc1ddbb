#include "lsp/large_buffer.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace lsp {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
constexpr std::uintptr_t page = 4096;

// Only the whole huge pages inside the buffer: the advice applies to whole pages, and the
// buffer's edges share their pages with other blocks.
void advise_huge_pages(const char* data, std::size_t size) {
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge_page - 1) & ~(huge_page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge_page - 1);
  if (end > begin) {
    // Only advice: where the system has no huge pages, the buffer works the same.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
}

} // namespace

void reserve_large(std::string& buffer, std::size_t size) {
  if (size <= buffer.capacity())
    return;
  buffer.reserve(size);
  if (buffer.capacity() >= mapped_block_bytes)
    advise_huge_pages(buffer.data(), buffer.capacity());
}

void release_unused_capacity(std::string& buffer) {
  if (buffer.capacity() < mapped_block_bytes)
    return;
  // The terminating zero after the last byte stays; the block holds capacity + 1 bytes.
  const auto used = reinterpret_cast<std::uintptr_t>(buffer.data()) + buffer.size() + 1;
  const auto begin = (used + page - 1) & ~(page - 1);
  const auto end =
      (reinterpret_cast<std::uintptr_t>(buffer.data()) + buffer.capacity() + 1) & ~(page - 1);
  if (end > begin)
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void release_free_pages_after(std::size_t text_bytes) {
  if (text_bytes >= mapped_block_bytes)
    malloc_trim(0);
}

} // namespace lsp
