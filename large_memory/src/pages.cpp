#include "large_memory/pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace large_memory {

namespace {

constexpr std::uintptr_t huge_page = huge_page_bytes;
constexpr std::uintptr_t page = small_page_bytes;
// MADV_COLLAPSE (Linux 6.1), which only the kernel's headers name, not the C library's. An older
// system refuses it, and the pages stay as they are.
constexpr int collapse_advice = 25;

// `at` rounded down or up to a multiple of `unit` (a power of two).
std::uintptr_t down(std::uintptr_t at, std::uintptr_t unit) { return at & ~(unit - 1); }
std::uintptr_t up(std::uintptr_t at, std::uintptr_t unit) { return down(at + unit - 1, unit); }
std::uintptr_t address(const void* at) { return reinterpret_cast<std::uintptr_t>(at); }

// Gives `advice` for the whole pages of `page_size` inside [from, to): advice applies to whole
// pages, and the bytes beyond the range share their pages with other blocks or with kept bytes.
void advise_inner_pages(const void* from, const void* to, std::uintptr_t page_size, int advice) {
  const auto begin = up(address(from), page_size);
  const auto end = down(address(to), page_size);
  if (end > begin)
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

// Whether the page at `at` is in memory. An error reads as "in": the caller then leaves the
// page alone.
bool page_in(std::uintptr_t at) {
  unsigned char in = 0;
  return mincore(reinterpret_cast<void*>(down(at, page)), page, &in) != 0 || (in & 1) != 0;
}

} // namespace

void prefault(const void* from, const void* to) {
  advise_inner_pages(from, to, page, MADV_POPULATE_WRITE);
}

void ask_huge_pages(const void* from, const void* to) {
  advise_inner_pages(from, to, huge_page, MADV_HUGEPAGE);
}

void release(const void* from, const void* to) {
  advise_inner_pages(from, to, page, MADV_DONTNEED);
  // Nor may the system's background collapsing fill the released pages again: it makes a huge
  // page of any region asked for as huge pages that has a page in, and a partly used region
  // (the one a shorter list ends in) would then hold 2 MiB. Asking for huge pages there again
  // (`advise_huge_block`) undoes this.
  advise_inner_pages(from, to, page, MADV_NOHUGEPAGE);
}

void advise_huge_block(const void* data, std::size_t bytes, std::size_t room) {
  // Mapped on its own: the small page before the block's first byte is its own, and so is the
  // rest of the page of its last byte.
  const auto start = address(data);
  const auto from = down(start, page);
  auto to = up(start + bytes, page);
  // A last huge page the bytes nearly fill is asked for too, where the block holds all of it: at
  // most an eighth of it is resident unused, against hundreds of faults.
  if (to - down(to, huge_page) >= huge_page - huge_page / 8 &&
      up(to, huge_page) <= up(start + room, page))
    to = up(to, huge_page);
  advise_inner_pages(reinterpret_cast<const void*>(from), reinterpret_cast<const void*>(to),
                     huge_page, MADV_HUGEPAGE);
  // In a fresh block the allocator wrote its header to the first small page already, and the
  // system places no huge page where a small one is: the first 2 MiB are collapsed into a huge
  // page now. Not when more of that page is in (a kept block filled again): it holds its pages.
  if (down(from, huge_page) == from && to - from >= huge_page && !page_in(from + page))
    (void)madvise(reinterpret_cast<void*>(from), huge_page, collapse_advice);
}

} // namespace large_memory
