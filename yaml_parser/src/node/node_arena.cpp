#include "yaml_parser/node_arena.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "large_memory/blocks.hpp"
#include "large_memory/pages.hpp"

namespace yaml_parser {

namespace {

constexpr std::size_t kHugePage = large_memory::huge_page_bytes;
/// The smallest block: a one-line text's tree fits in it.
constexpr std::size_t kMinBlockBytes = 1024;
/// The largest first block. It comes from the heap, and by the time the tree outgrows it the
/// loader has read enough to project the tree's size for the huge-page regions of the next.
constexpr std::size_t kFirstBlockBytes = 64 * 1024;

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

/// How many regions past the one the loader opens are brought in ahead: enough that the
/// prefetching thread, which clears a region about as fast as the loader fills one, stays ahead.
constexpr std::size_t kPrefetchRegions = 2;

using Post = std::function<void(std::function<void()>)>;

std::atomic<const Post*>& prefetcher() {
  static std::atomic<const Post*> post{nullptr};
  return post;
}

} // namespace

/// Lets a prefetch job know whether its arena (and so its block) is still there. A job clears its
/// region while holding the mutex, so the arena's end waits for at most the one running.
struct NodeArena::PrefetchGuard {
  std::mutex mutex;
  bool live = true;
};

void NodeArena::set_prefetcher(Post post) {
  // Set once at start. Every one set stays allocated (a load may be using an earlier one) and
  // reachable, in a list that is never destroyed: arenas may outlive statics.
  static std::mutex mutex;
  static auto* const installed = new std::vector<std::unique_ptr<const Post>>;
  const Post* current = nullptr;
  if (post) {
    std::lock_guard lock(mutex);
    current = installed->emplace_back(std::make_unique<const Post>(std::move(post))).get();
  }
  prefetcher().store(current, std::memory_order_release);
}

/// The header at the start of every block.
struct NodeArena::Block {
  Block* previous;
  std::size_t bytes; ///< the whole block, header included
  bool mapped;
};

NodeArena::NodeArena(std::size_t expected_bytes)
    : expected_bytes_(expected_bytes),
      next_block_bytes_(
          std::clamp(expected_bytes + sizeof(Block), kMinBlockBytes, kFirstBlockBytes)) {}

NodeArena::~NodeArena() {
  if (prefetch_guard_) {
    std::lock_guard lock(prefetch_guard_->mutex);
    prefetch_guard_->live = false;
  }
  for (Block* block = last_; block != nullptr;) {
    Block* previous = block->previous;
    if (block->mapped)
      large_memory::give_back_huge_block(block, block->bytes);
    else
      ::operator delete(block);
    block = previous;
  }
}

std::size_t NodeArena::offset_of(const char* at) const {
  return earlier_blocks_bytes_ + (reinterpret_cast<std::uintptr_t>(at) - block_start_);
}

std::size_t NodeArena::projected_bytes() const {
  const std::size_t used = offset_of(next_);
  // Too little read to tell: half the caller's estimate, which errs high.
  constexpr std::uint32_t kEnoughToTell = 4096;
  if (read_bytes_ == nullptr || *read_bytes_ < kEnoughToTell)
    return expected_bytes_ / 2;
  return static_cast<std::size_t>(static_cast<double>(used) * static_cast<double>(text_bytes_) /
                                  static_cast<double>(*read_bytes_));
}

void NodeArena::open_region(std::size_t reach) {
  const std::uintptr_t region = end_;
  const std::size_t region_start = earlier_blocks_bytes_ + (region - block_start_);
  // The request that opens the region is written whole right away (a long collection's list
  // comes when the text is read to its end, when the projection no longer counts it).
  const std::size_t projected = std::max(projected_bytes(), reach);
  // Only advice: where the system does not follow it, the region works the same.
  const char* start = reinterpret_cast<const char*>(region);
  if (projected >= region_start + kHugePage) {
    large_memory::ask_huge_pages(start, start + kHugePage);
    if (block_fresh_)
      prefetch_after(region, projected);
  } else if (projected > region_start) {
    // The tree's last region keeps small pages; those it is projected to use come in at once,
    // which costs a fraction of taking their faults one by one.
    const std::size_t bytes =
        std::min(round_up(projected - region_start, large_memory::small_page_bytes), kHugePage);
    large_memory::prefault(start, start + bytes);
  }
  end_ = region + kHugePage;
}

void NodeArena::prefetch_after(std::uintptr_t region, std::size_t projected) {
  const Post* post = prefetcher().load(std::memory_order_acquire);
  if (post == nullptr)
    return;
  const std::uintptr_t until = std::min(block_end_, region + (1 + kPrefetchRegions) * kHugePage);
  std::uintptr_t from = std::max(prefetched_end_, region + kHugePage);
  for (; from < until; from += kHugePage) {
    // Only regions the tree is projected to fill, with one to spare: the region it ends in
    // keeps small pages (see `open_region`), and a projection may still shrink.
    const std::size_t start = earlier_blocks_bytes_ + (from - block_start_);
    if (projected < start + 2 * kHugePage)
      break;
    const char* region = reinterpret_cast<const char*>(from);
    large_memory::ask_huge_pages(region, region + kHugePage);
    if (!prefetch_guard_)
      prefetch_guard_ = std::make_shared<PrefetchGuard>();
    (*post)([guard = prefetch_guard_, region] {
      std::lock_guard lock(guard->mutex);
      if (guard->live)
        large_memory::prefault(region, region + kHugePage);
    });
  }
  prefetched_end_ = std::max(prefetched_end_, from);
}

void* NodeArena::allocate_in_new_block(std::size_t bytes, std::size_t align) {
  // A mapped block opens its regions one after the other until the request fits.
  while (end_ < block_end_) {
    open_region(offset_of(next_) + align + bytes);
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(next_) + align - 1) & ~(align - 1);
    if (at <= end_ && end_ - at >= bytes) {
      next_ = reinterpret_cast<char*>(at + bytes);
      return reinterpret_cast<void*>(at);
    }
  }
  // Room for the header, the padding and the request; later blocks double the arena.
  std::size_t size = std::max(next_block_bytes_, sizeof(Block) + align + bytes);
  void* memory = nullptr;
  bool mapped = false;
  block_fresh_ = false;
  if (size >= kHugePage) {
    const large_memory::HugeBlock block = large_memory::take_huge_block(size);
    memory = block.data;
    size = block.bytes;
    block_fresh_ = block.fresh;
    mapped = memory != nullptr;
  }
  if (memory == nullptr)
    memory = ::operator new(size);
  if (last_ != nullptr)
    earlier_blocks_bytes_ += last_->bytes;
  block_start_ = reinterpret_cast<std::uintptr_t>(memory);
  block_end_ = block_start_ + size;
  prefetched_end_ = block_start_;
  next_ = static_cast<char*>(memory);
  // A mapped block opens its first region before anything touches it (a region whose first
  // page is already in takes no huge page); the others open as the tree reaches them.
  end_ = mapped ? block_start_ : block_end_;
  if (mapped)
    open_region(offset_of(next_) + sizeof(Block) + align + bytes);
  last_ = new (memory) Block{last_, size, mapped};
  next_ = reinterpret_cast<char*>(last_ + 1);
  // The second block takes the rest of the estimate; later ones double the arena.
  const std::size_t total = block_bytes();
  next_block_bytes_ =
      std::max({next_block_bytes_, total,
                expected_bytes_ > total ? expected_bytes_ - total : std::size_t{0}});
  return allocate(bytes, align);
}

std::size_t NodeArena::block_bytes() const {
  std::size_t total = 0;
  for (const Block* block = last_; block != nullptr; block = block->previous)
    total += block->bytes;
  return total;
}

} // namespace yaml_parser
