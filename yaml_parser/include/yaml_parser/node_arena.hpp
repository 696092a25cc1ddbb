// `NodeArena`: the memory of one loaded text's trees. The loader takes every child list, every
// decoded text too long to sit inside its node and the comments of nodes that carry nothing else
// from it, bump-allocated in a few large blocks, and
// the documents of that text hold it (`Document::arena`) until the last of them is gone; then
// every block goes at once, nothing is freed piece by piece. The arena runs no destructors: the
// tree still destroys its nodes for what they own elsewhere (tags, extras).
// Touching fresh pages is what a new tree mostly costs on the machines the server runs on, so a
// large block is one of large_memory's huge-page blocks, with huge pages (one fault per 2 MiB
// instead of 512) for each 2 MiB region the tree is projected to fill; the last, partly filled
// region keeps small pages, so that the tree's resident memory is what it uses. A finished tree's
// blocks go back to large_memory's reserve for the next load (an edit loads a text the size of
// the one it replaces).
// A fresh block's regions can come in on another thread ahead of the loader (`set_prefetcher`):
// the first load of a large text then spends its time building the tree, not waiting for the
// system to clear pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace yaml_parser {

class NodeArena {
public:
  /// `expected_bytes`: an estimate of what the tree will take; it sizes the blocks, whose
  /// untouched pages cost no memory.
  explicit NodeArena(std::size_t expected_bytes = 0);
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena();

  /// Lets the arena project the tree's final size from how far the loader has read:
  /// `*read_bytes` of `text_bytes` (null: stop following, the estimate stands).
  void follow_progress(const std::uint32_t* read_bytes, std::size_t text_bytes) {
    read_bytes_ = read_bytes;
    text_bytes_ = text_bytes;
  }

  /// `bytes` of uninitialised memory aligned to `align` (a power of two, at most 16), valid
  /// until the arena is destroyed. Out of memory throws `std::bad_alloc`, as `operator new` does.
  void* allocate(std::size_t bytes, std::size_t align) {
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(next_) + align - 1) & ~(align - 1);
    if (at <= end_ && end_ - at >= bytes) {
      next_ = reinterpret_cast<char*>(at + bytes);
      return reinterpret_cast<void*>(at);
    }
    return allocate_in_new_block(bytes, align);
  }

  /// Bytes of all blocks together (used or not).
  std::size_t block_bytes() const;

  /// A way to run a job on another thread (a pool's post), by which the regions of a fresh
  /// mapped block that the tree is projected to fill are brought in a little ahead of the
  /// loader. Without one (the default, or an empty function) they come in as they are touched.
  /// Set once, before the first load; a job may run after its arena is gone (it then does
  /// nothing) or never.
  static void set_prefetcher(std::function<void(std::function<void()>)> post);

private:
  struct Block;
  struct PrefetchGuard;
  /// Hands the regions of the newest block up to `prefetch_ahead` regions past `region` to the
  /// prefetcher, each with the advice it will get when the loader reaches it.
  void prefetch_after(std::uintptr_t region, std::size_t projected);
  void* allocate_in_new_block(std::size_t bytes, std::size_t align);
  /// Opens the next 2 MiB region of the newest (mapped) block, with huge pages when the
  /// projected tree fills it, or the request that opens it does (it reaches `reach` bytes into
  /// the arena).
  void open_region(std::size_t reach);
  std::size_t projected_bytes() const;
  /// Bytes of the arena before `at`, a place in the newest block.
  std::size_t offset_of(const char* at) const;

  char* next_ = nullptr;
  /// Where the fast path stops: the end of the newest block, or of its open region.
  std::uintptr_t end_ = 0;
  std::uintptr_t block_start_ = 0; ///< the newest block
  std::uintptr_t block_end_ = 0;
  Block* last_ = nullptr; ///< the newest block; each links to the one before it
  std::size_t earlier_blocks_bytes_ = 0;
  std::size_t expected_bytes_ = 0;
  std::size_t next_block_bytes_ = 0;
  const std::uint32_t* read_bytes_ = nullptr;
  std::size_t text_bytes_ = 0;
  /// The newest block came fresh from the system (not kept from an earlier tree): its pages are
  /// not in yet, so prefetching them saves the loader the faults.
  bool block_fresh_ = false;
  /// Where the regions handed to the prefetcher end (at most `block_end_`).
  std::uintptr_t prefetched_end_ = 0;
  /// Shared with the prefetch jobs: the arena's destructor turns them into no-ops.
  std::shared_ptr<PrefetchGuard> prefetch_guard_;
};

} // namespace yaml_parser
