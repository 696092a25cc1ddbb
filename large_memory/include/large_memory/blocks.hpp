// Memory mapped on its own, for storage that outgrows the heap's reuse: blocks on whole huge
// pages that are kept for the next run (a tree's arena: an edit loads a text the size of the one
// it replaces, right after that one's tree is freed, and a kept block's pages are in already),
// and lists that go back to the system when freed (a run's temporary lists, which would
// otherwise stay resident beside the tree and raise the peak of every later edit).
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <utility>

namespace large_memory {

/// A block of `bytes` (a multiple of `huge_page_bytes`) at a huge-page boundary.
struct HugeBlock {
  void* data = nullptr; ///< nullptr: the system refused the mapping
  std::size_t bytes = 0;
  bool fresh = false; ///< mapped now: none of its pages is in yet (else kept from a last use)
};

/// A kept block of at least `bytes` (the smallest such), or a fresh mapping of `bytes` rounded up
/// to whole huge pages. Fresh pages are mapped without reserve: untouched, they cost nothing.
/// Thread-safe.
HugeBlock take_huge_block(std::size_t bytes);

/// Gives back a block of `take_huge_block`: kept for the next taker while all kept blocks
/// together hold at most `kept_huge_block_bytes`, else unmapped. Thread-safe.
void give_back_huge_block(void* data, std::size_t bytes);

/// What the kept blocks may hold together (64 MiB).
inline constexpr std::size_t kept_huge_block_bytes = std::size_t{64} << 20;

/// From this size on a list of `UnmappedWhenFreed` is mapped on its own (256 KiB).
inline constexpr std::size_t unmapped_list_bytes = std::size_t{256} << 10;

/// `bytes` mapped on their own, whole huge pages asked for from 1 MiB on; throws `bad_alloc`
/// when the system refuses. Freed by `unmap_list` with the same `bytes`.
void* map_list(std::size_t bytes);
void unmap_list(void* data, std::size_t bytes) noexcept;

/// An allocator whose large blocks (at least `unmapped_list_bytes`) go back to the system when
/// freed and fill on huge pages; smaller ones come from the heap.
template <class T> struct UnmappedWhenFreed {
  using value_type = T;
  UnmappedWhenFreed() = default;
  template <class U> UnmappedWhenFreed(const UnmappedWhenFreed<U>&) noexcept {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < unmapped_list_bytes)
      return static_cast<T*>(::operator new(bytes));
    return static_cast<T*>(map_list(bytes));
  }
  void deallocate(T* data, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < unmapped_list_bytes)
      ::operator delete(data);
    else
      unmap_list(data, bytes);
  }
  friend bool operator==(const UnmappedWhenFreed&, const UnmappedWhenFreed&) = default;
};

/// Empties a list of `UnmappedWhenFreed`, keeping its room when that is in the heap (reused by
/// the next run: grown anew each run, the blocks scatter the heap) and freeing it when mapped.
template <class List> void clear_for_reuse(List& list) {
  if (list.capacity() * sizeof(typename List::value_type) >= unmapped_list_bytes)
    List().swap(list);
  list.clear();
}

/// One value kept between runs on any thread, for the room it holds: the run that starts takes
/// it (a run that starts while another holds it gets an empty one), the run that ends gives it
/// back. Thread-safe.
template <class T> class Spare {
public:
  T take() {
    T value;
    std::lock_guard lock(mutex_);
    std::swap(value, kept_);
    return value;
  }
  void give_back(T& value) {
    std::lock_guard lock(mutex_);
    std::swap(value, kept_);
  }

private:
  std::mutex mutex_;
  T kept_;
};

} // namespace large_memory
