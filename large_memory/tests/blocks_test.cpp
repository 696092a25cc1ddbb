// Mapped blocks: a block given back is what the next taker of its size gets, with its bytes
// still there (its pages stay in); a block too large for the reserve and lists of every size
// hold what is written; a spare value goes from run to run.
#include "large_memory/blocks.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "large_memory/pages.hpp"

namespace large_memory {
namespace {

TEST(HugeBlocks, AGivenBackBlockIsTakenAgainWithItsPagesIn) {
  const HugeBlock first = take_huge_block(huge_page_bytes + 1);
  ASSERT_NE(first.data, nullptr);
  EXPECT_EQ(first.bytes, 2 * huge_page_bytes) << "rounded up to whole huge pages";
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.data) % huge_page_bytes, 0u);
  std::memset(first.data, 'k', first.bytes);
  give_back_huge_block(first.data, first.bytes);

  const HugeBlock again = take_huge_block(huge_page_bytes);
  EXPECT_EQ(again.data, first.data) << "the smallest kept block that fits";
  EXPECT_FALSE(again.fresh);
  EXPECT_EQ(static_cast<const char*>(again.data)[again.bytes - 1], 'k');

  // More than the reserve holds: unmapped at once, and the next taker maps afresh.
  const HugeBlock large = take_huge_block(kept_huge_block_bytes + huge_page_bytes);
  ASSERT_NE(large.data, nullptr);
  EXPECT_TRUE(large.fresh);
  static_cast<char*>(large.data)[large.bytes - 1] = 'x';
  give_back_huge_block(large.data, large.bytes);
  give_back_huge_block(again.data, again.bytes);
}

TEST(UnmappedWhenFreed, ListsOfEverySizeHoldWhatIsWritten) {
  for (const std::size_t bytes : {std::size_t{64}, unmapped_list_bytes - 8, unmapped_list_bytes,
                                  huge_page_bytes / 2, 3 * huge_page_bytes + 8}) {
    std::vector<std::uint64_t, UnmappedWhenFreed<std::uint64_t>> list;
    const std::size_t n = bytes / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < n; ++i)
      list.push_back(i * 7);
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_EQ(list[i], i * 7) << bytes;
    const bool in_heap = list.capacity() * sizeof(std::uint64_t) < unmapped_list_bytes;
    const std::size_t room = list.capacity();
    clear_for_reuse(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), in_heap ? room : 0)
        << "a heap room is kept, a mapped one freed: " << bytes;
  }
}

TEST(Spare, TheRoomOfOneRunGoesToTheNext) {
  Spare<std::vector<int>> spare;
  std::vector<int> first = spare.take();
  first.reserve(100);
  const int* room = first.data();
  first.clear();
  spare.give_back(first);
  std::vector<int> second = spare.take();
  EXPECT_EQ(second.data(), room);
  EXPECT_TRUE(spare.take().empty()) << "taken while another run holds it: an empty one";
  spare.give_back(second);
}

} // namespace
} // namespace large_memory
