#include "large_memory/buffers.hpp"

#include <malloc.h>

namespace large_memory {

void keep_freed_memory() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(mapped_block_bytes));
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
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
  // Only the huge pages the bytes asked for fill: a huge page past them would be mostly empty,
  // and resident all the same.
  advise_huge_block(grown.data(), size + 1, grown.capacity() + 1);
  grown.append(buffer.data(), buffer.size());
  buffer.swap(grown);
}

void release_unused_capacity(std::string& buffer) {
  if (buffer.capacity() < mapped_block_bytes)
    return;
  // The terminating zero after the last byte stays; the block holds capacity + 1 bytes.
  release(buffer.data() + buffer.size() + 1, buffer.data() + buffer.capacity() + 1);
}

void release_free_pages_after(std::size_t text_bytes) {
  if (text_bytes >= mapped_block_bytes)
    malloc_trim(0);
}

} // namespace large_memory
