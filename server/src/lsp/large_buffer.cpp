#include "lsp/large_buffer.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace lsp {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
constexpr std::uintptr_t page = 4096;
// MADV_COLLAPSE (Linux 6.1), which only the kernel's headers name, not the C library's. An older
// system refuses it, and the pages stay as they are.
constexpr int collapse_advice = 25;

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

std::size_t huge_page_block_bytes(std::size_t bytes) {
  // glibc puts a 16-byte header before a block it maps on its own and maps whole small pages;
  // a mapping of whole huge pages is placed at a huge-page boundary by the system. 32 short of
  // whole huge pages is the largest size whose block is mapped on exactly those pages.
  constexpr std::size_t header = 32;
  return ((bytes + header + huge_page - 1) & ~(huge_page - 1)) - header;
}

void advise_huge_block(const void* data, std::size_t bytes) {
  // Mapped on its own: the small page before the block's first byte is its own, and so is the
  // rest of the page of its last byte.
  const auto from = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
  advise_inner_pages(reinterpret_cast<const char*>(from), reinterpret_cast<const char*>(to),
                     huge_page, MADV_HUGEPAGE);
  // The allocator wrote its header to the first small page already, and the system places no
  // huge page where a small one is: the first 2 MiB are collapsed into a huge page now.
  if ((from & (huge_page - 1)) == 0 && to - from >= huge_page)
    (void)madvise(reinterpret_cast<void*>(from), huge_page, collapse_advice);
}

void reserve_large(std::string& buffer, std::size_t size) {
  if (size <= buffer.capacity())
    return;
  if (size + 1 < mapped_block_bytes)
    buffer.reserve(size);
  else
    reserve_mapped(buffer, size);
}

void reserve_mapped(std::string& buffer, std::size_t size) {
  if (size <= buffer.capacity() && buffer.capacity() + 1 >= mapped_block_bytes)
    return;
  // The advice comes before the bytes held so far are copied in: a page written first is a
  // small page, and so is then the whole huge page around it.
  std::string grown;
  grown.reserve(huge_page_block_bytes(std::max(size + 1, mapped_block_bytes)) - 1);
  // Only the whole huge pages of the bytes asked for: a huge page past them would be mostly
  // empty, and resident all the same.
  advise_huge_block(grown.data(), size + 1);
  grown.append(buffer.data(), buffer.size());
  buffer.swap(grown);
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
