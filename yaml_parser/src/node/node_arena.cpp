#include "yaml_parser/node_arena.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace yaml_parser {

namespace {

constexpr std::size_t kHugePage = NodeArena::kMappedBlockBytes;
/// The smallest block: a one-line text's tree fits in it.
constexpr std::size_t kMinBlockBytes = 1024;

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

/// `bytes` (a multiple of `kHugePage`) mapped on their own at a huge-page boundary, with huge
/// pages asked for; nullptr when the system refuses the mapping.
void* map_aligned(std::size_t bytes) {
  // Over-map by one huge page and cut the unaligned ends away.
  const std::size_t span = bytes + kHugePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = round_up(start, kHugePage);
  if (aligned > start)
    munmap(raw, aligned - start);
  const std::uintptr_t tail = aligned + bytes;
  const std::uintptr_t span_end = start + span;
  if (span_end > tail)
    munmap(reinterpret_cast<void*>(tail), span_end - tail);
  // Only advice: where huge pages are not offered, the block works the same with small ones.
  (void)madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

} // namespace

/// The header at the start of every block.
struct NodeArena::Block {
  Block* previous;
  std::size_t bytes; ///< the whole block, header included
  bool mapped;
};

NodeArena::NodeArena(std::size_t expected_bytes)
    : next_block_bytes_(std::max(kMinBlockBytes, expected_bytes + sizeof(Block))) {}

NodeArena::~NodeArena() {
  for (Block* block = last_; block != nullptr;) {
    Block* previous = block->previous;
    if (block->mapped)
      munmap(block, block->bytes);
    else
      ::operator delete(block);
    block = previous;
  }
}

void* NodeArena::allocate_in_new_block(std::size_t bytes, std::size_t align) {
  // Room for the header, the padding and the request; later blocks double the arena.
  std::size_t size = std::max(next_block_bytes_, sizeof(Block) + align + bytes);
  Block* block = nullptr;
  bool mapped = false;
  if (size >= kMappedBlockBytes) {
    size = round_up(size, kHugePage);
    block = static_cast<Block*>(map_aligned(size));
    mapped = block != nullptr;
  }
  if (block == nullptr)
    block = static_cast<Block*>(::operator new(size));
  *block = Block{last_, size, mapped};
  last_ = block;
  next_ = reinterpret_cast<char*>(block + 1);
  end_ = reinterpret_cast<std::uintptr_t>(block) + size;
  next_block_bytes_ = std::max(next_block_bytes_, block_bytes());
  return allocate(bytes, align);
}

std::size_t NodeArena::block_bytes() const {
  std::size_t total = 0;
  for (const Block* block = last_; block != nullptr; block = block->previous)
    total += block->bytes;
  return total;
}

} // namespace yaml_parser
