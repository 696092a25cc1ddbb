/*
 * Applies `madvise` to whole pages within a buffer.
 */
#include "pages/pages.hpp"

#include <sys/mman.h>

namespace yaml_parser::pages {

void advise_inner(const void* from, const void* to, std::uintptr_t page_size, int advice) {
  // Rounds inward; `page_size` must be a power of two. For 5000 to 13000 with 4096-byte pages:
  // 8192 to 12288.
  const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page_size - 1) & ~(page_size - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(to) & ~(page_size - 1);
  if (end > begin)
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

void prefault(const void* from, const void* to) {
  advise_inner(from, to, small_page, MADV_POPULATE_WRITE);
}

} // namespace yaml_parser::pages
