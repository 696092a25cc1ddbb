#include "lsp/large_buffer.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace lsp {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
constexpr std::uintptr_t page = 4096;

// Gives `advice` for the whole pages of `page_size` inside [from, to): advice applies to whole
// pages, and the bytes beyond the range share their pages with other blocks or with kept bytes.
// Only advice: where the system cannot follow it, the buffer works the same.
void advise_inner_pages(const char* from, const char* to, std::uintptr_t page_size, int advice) {
  const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page_size - 1) & ~(page_size - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(to) & ~(page_size - 1);
  if (end > begin)
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

} // namespace

void reserve_large(std::string& buffer, std::size_t size) {
  if (size <= buffer.capacity())
    return;
  buffer.reserve(size);
  if (buffer.capacity() >= mapped_block_bytes)
    advise_inner_pages(buffer.data(), buffer.data() + buffer.capacity(), huge_page, MADV_HUGEPAGE);
}

void release_unused_capacity(std::string& buffer) {
  if (buffer.capacity() < mapped_block_bytes)
    return;
  // The terminating zero after the last byte stays; the block holds capacity + 1 bytes.
  release_pages_within(buffer.data() + buffer.size() + 1, buffer.data() + buffer.capacity() + 1);
}

void release_pages_within(const void* from, const void* to) {
  advise_inner_pages(static_cast<const char*>(from), static_cast<const char*>(to), page,
                     MADV_DONTNEED);
}

void prefault_pages_within(const void* from, const void* to) {
  advise_inner_pages(static_cast<const char*>(from), static_cast<const char*>(to), page,
                     MADV_POPULATE_WRITE);
}

void release_free_pages_after(std::size_t text_bytes) {
  if (text_bytes >= mapped_block_bytes)
    malloc_trim(0);
}

} // namespace lsp
