#include "large_memory/blocks.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <vector>

#include "large_memory/pages.hpp"

namespace large_memory {

namespace {

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

/// `bytes` (a multiple of `huge_page_bytes`) mapped on their own at a huge-page boundary;
/// nullptr when the system refuses the mapping.
void* map_aligned(std::size_t bytes) {
  // Over-map by one huge page and cut the unaligned ends away.
  const std::size_t span = bytes + huge_page_bytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = round_up(start, huge_page_bytes);
  if (aligned > start)
    munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + bytes;
  const std::uintptr_t span_end = start + span;
  if (span_end > tail)
    munmap(reinterpret_cast<void*>(tail), span_end - tail);
  return reinterpret_cast<void*>(aligned);
}

/// Blocks given back, kept for the next taker, at most `kept_huge_block_bytes` in all.
class KeptBlocks {
public:
  void* take(std::size_t& bytes) {
    std::lock_guard lock(mutex_);
    auto best = blocks_.end();
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
      if (it->second >= bytes && (best == blocks_.end() || it->second < best->second))
        best = it;
    if (best == blocks_.end())
      return nullptr;
    void* block = best->first;
    bytes = best->second;
    kept_ -= bytes;
    blocks_.erase(best);
    return block;
  }
  void give_back(void* block, std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      if (kept_ + bytes <= kept_huge_block_bytes) {
        blocks_.emplace_back(block, bytes);
        kept_ += bytes;
        return;
      }
    }
    munmap(block, bytes);
  }

private:
  std::mutex mutex_;
  std::vector<std::pair<void*, std::size_t>> blocks_;
  std::size_t kept_ = 0;
};

KeptBlocks& kept_blocks() {
  static KeptBlocks* blocks = new KeptBlocks; // never destroyed: holders may outlive statics
  return *blocks;
}

// From 1 MiB on, whole huge pages: the system places such a mapping at a huge-page boundary,
// and the list's pages fault in as a few huge pages (run after run, as the list is unmapped at
// each run's end) instead of hundreds of small ones.
std::size_t list_mapping_bytes(std::size_t bytes) {
  const std::size_t unit = bytes >= huge_page_bytes / 2 ? huge_page_bytes : small_page_bytes;
  return round_up(bytes, unit);
}

} // namespace

HugeBlock take_huge_block(std::size_t bytes) {
  bytes = round_up(bytes, huge_page_bytes);
  if (void* kept = kept_blocks().take(bytes))
    return {kept, bytes, false};
  return {map_aligned(bytes), bytes, true};
}

void give_back_huge_block(void* data, std::size_t bytes) { kept_blocks().give_back(data, bytes); }

void* map_list(std::size_t bytes) {
  const std::size_t size = list_mapping_bytes(bytes);
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED)
    throw std::bad_alloc();
  const char* start = static_cast<const char*>(block);
  ask_huge_pages(start, start + size);
  return block;
}

void unmap_list(void* data, std::size_t bytes) noexcept {
  (void)munmap(data, list_mapping_bytes(bytes));
}

} // namespace large_memory
