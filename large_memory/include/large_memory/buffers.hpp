// Room for buffers as large as a whole text (a message body, a copy of the text, a list of
// thousands of diagnostics, a publication). The process maps every block of at least
// `mapped_block_bytes` on its own (`keep_freed_memory`), so such a buffer goes back to the system
// when it is freed instead of leaving a hole the size of a text in the heap, and it is placed on
// whole huge pages. Callers ask for room; the pages are this library's business.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "large_memory/pages.hpp"

namespace large_memory {

/// Blocks of this size or larger are mapped on their own and unmapped when freed (4 MiB).
inline constexpr std::size_t mapped_block_bytes = std::size_t{4} << 20;

/// Sets the process's allocator up for large texts, once at start before any thread: blocks of
/// at least `mapped_block_bytes` are mapped on their own (a fixed threshold, which glibc would
/// otherwise raise after such a block is freed), freed memory below that is kept for the next
/// edit (no trimming below 512 MiB), and one heap serves every thread.
void keep_freed_memory();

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

/// The elements of type `T` in the smallest room mapped on its own (`mapped_block_bytes`), on
/// whole huge pages.
template <class T>
inline constexpr std::size_t smallest_mapped_room = huge_page_block_bytes(mapped_block_bytes) /
                                                    sizeof(T);

/// `buffer.reserve(size)`; a large buffer (at least `mapped_block_bytes`) is reserved by
/// `reserve_mapped`.
void reserve_large(std::string& buffer, std::size_t size);

/// Room for `size` bytes in a block mapped on its own, at least `mapped_block_bytes` whatever
/// `size` is, on whole huge pages. Huge pages back the whole 2 MiB pages of the first `size`
/// bytes; what the buffer holds already is copied in after that advice.
void reserve_mapped(std::string& buffer, std::size_t size);

/// Hands the whole pages of a large buffer's unused capacity back to the system (a body decoded
/// in place is shorter than the body it was). The capacity stays; writing there later gets
/// fresh zeroed pages.
void release_unused_capacity(std::string& buffer);

/// Room for `count` elements in `list`, for a list that may grow to the size of a text. From
/// `mapped_block_bytes` on, the room is mapped on its own on whole huge pages, which are asked
/// for under what `count` fills (also when the room holds `count` already, as a kept list's
/// does); the first `sure` elements (from the list's start) are sure to be written, and their
/// pages are brought in at once. Smaller lists grow in the heap as usual.
template <class T> void reserve_room(std::vector<T>& list, std::size_t count, std::size_t sure = 0);

/// Hands back the pages past a large list's last element: a longer list once in the same room
/// (or a huge page only partly filled) would otherwise keep them resident with the list.
template <class T> void release_unused_room(std::vector<T>& list) {
  if (list.capacity() * sizeof(T) >= mapped_block_bytes)
    release(list.data() + list.size(), list.data() + list.capacity());
}

/// The room of one large list (at least `mapped_block_bytes`) kept for the next large list, across
/// threads: the room it keeps is in already, where a fresh one would fault in page by page.
/// Thread-safe.
template <class T> class KeptRoom {
public:
  /// The kept room (an empty list holding it), or an empty list without room. The elements the
  /// room still holds are destroyed here, by the thread that takes it.
  std::vector<T> take() {
    std::vector<T> list;
    {
      std::lock_guard lock(mutex_);
      list.swap(kept_);
    }
    list.clear(); // outside the lock: a long list takes a while to destroy
    return list;
  }
  /// Keeps `list` whole, elements and room, when it is large and larger than the one kept; `list`
  /// is left with the other room, freed with it. Its elements are destroyed by the next `take`:
  /// the thread that lets a list go may be one that must not wait (the protocol's, when a newer
  /// list replaces it), while the one that takes the room is about to fill it anyway.
  void keep(std::vector<T>& list) {
    if (list.capacity() * sizeof(T) < mapped_block_bytes)
      return;
    std::lock_guard lock(mutex_);
    if (list.capacity() > kept_.capacity())
      kept_.swap(list);
  }

private:
  std::mutex mutex_;
  std::vector<T> kept_;
};

/// Gives the heap's free pages back to the system after the work on a text of `text_bytes` is
/// done, when that text is large (at least `mapped_block_bytes`). Such a run freed the previous
/// tree and its own temporaries; the pages the next tree does not reuse would otherwise stay
/// resident while the server idles. Costs a walk of the free lists and, on the next edit, the
/// faults of the pages it then needs.
void release_free_pages_after(std::size_t text_bytes);

template <class T> void reserve_room(std::vector<T>& list, std::size_t count, std::size_t sure) {
  if (count <= list.capacity()) {
    // A large room filled afresh or again (a kept one): the whole huge pages that `count`
    // elements fill are huge pages. A kept room's pages are in up to where its last list
    // ended, and the advice changes nothing there.
    if (list.capacity() * sizeof(T) >= mapped_block_bytes)
      advise_huge_block(list.data(), count * sizeof(T), list.capacity() * sizeof(T));
  } else if (count * sizeof(T) < mapped_block_bytes) {
    list.reserve(count);
  } else {
    // The advice comes before the elements move in: a page the move touches first is a small
    // page, and the whole copied part of a grown list was. Only the huge pages that `count`
    // fills: the rounding's last one would be mostly empty, and resident all the same.
    std::vector<T> grown;
    grown.reserve(huge_page_block_bytes(count * sizeof(T)) / sizeof(T));
    advise_huge_block(grown.data(), count * sizeof(T), grown.capacity() * sizeof(T));
    grown.insert(grown.end(), std::make_move_iterator(list.begin()),
                 std::make_move_iterator(list.end()));
    list.swap(grown);
  }
  // In a fresh room, the part that is no whole huge page was hundreds of small faults. Only the
  // elements sure to come: pages nothing fills would stay resident until the room is freed.
  sure = std::min(sure, count);
  if (sure > list.size() && list.capacity() * sizeof(T) >= mapped_block_bytes)
    prefault(list.data() + list.size(), list.data() + sure);
}

} // namespace large_memory
