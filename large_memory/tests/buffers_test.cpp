// Large buffers and lists: their bytes are the same whatever the pages behind them, and handing
// back the unused capacity of a body decoded in place (or a list's room past its end) leaves its
// content, a text's terminating zero and later growth intact.
#include "large_memory/buffers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace large_memory {
namespace {

std::string pattern(std::size_t n) {
  std::string out(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<char>('a' + i % 23);
  return out;
}

TEST(LargeBuffer, ReservedBufferHoldsWhatIsWritten) {
  for (const std::size_t size : {std::size_t{100}, mapped_block_bytes, 3 * mapped_block_bytes}) {
    std::string buffer;
    reserve_large(buffer, size);
    EXPECT_GE(buffer.capacity(), size);
    const std::string expected = pattern(size);
    buffer.append(expected);
    EXPECT_EQ(buffer, expected) << size;
  }
}

// Growing a buffer that holds bytes already keeps them, before what is written next, at every
// size around a mapped block (where the room is rounded to whole huge pages).
TEST(LargeBuffer, GrowingABufferKeepsWhatItHeld) {
  for (const std::size_t size : {mapped_block_bytes - 1, mapped_block_bytes, mapped_block_bytes + 1,
                                 3 * mapped_block_bytes + 77}) {
    std::string buffer = "Content-Length: 12\r\n\r\n";
    const std::string head = buffer;
    reserve_large(buffer, size);
    EXPECT_GE(buffer.capacity(), size);
    const std::string rest = pattern(size - head.size());
    buffer.append(rest);
    ASSERT_EQ(buffer.size(), size);
    EXPECT_EQ(buffer.compare(0, head.size(), head), 0) << size;
    EXPECT_EQ(buffer.compare(head.size(), rest.size(), rest), 0) << size;
  }
}

// A room rounded to whole huge pages is never less than asked, and the allocator's header
// fills it up to exactly whole huge pages.
TEST(LargeBuffer, HugePageRoomsAreAtLeastWhatIsAsked) {
  constexpr std::size_t huge = std::size_t{2} << 20;
  for (const std::size_t bytes :
       {mapped_block_bytes, mapped_block_bytes + 1, 2 * huge - 32, 2 * huge - 31, 5 * huge}) {
    const std::size_t room = huge_page_block_bytes(bytes);
    EXPECT_GE(room, bytes);
    EXPECT_LT(room - bytes, huge) << bytes;
    EXPECT_EQ((room + 32) % huge, 0u) << bytes;
  }
}

// The text ends at every offset inside a page and at page edges: the page holding its last byte
// and its zero must stay, whatever the alignment of the block.
TEST(LargeBuffer, ReleasingUnusedCapacityKeepsTheText) {
  const std::size_t body = mapped_block_bytes + 123'457;
  for (const std::size_t kept : {body - 1, body - 4096, body - 300'000, std::size_t{4095},
                                 std::size_t{4096}, std::size_t{4097}, std::size_t{0}}) {
    std::string buffer;
    reserve_large(buffer, body);
    buffer = pattern(body);
    buffer.resize(kept);
    release_unused_capacity(buffer);
    const std::string expected = pattern(kept);
    ASSERT_EQ(buffer.size(), kept);
    EXPECT_EQ(buffer, expected) << kept;
    EXPECT_EQ(buffer.c_str()[kept], '\0') << kept;
    buffer.append(pattern(body - kept)); // growth into the released pages
    EXPECT_EQ(buffer.substr(kept), pattern(body - kept)) << kept;
    EXPECT_EQ(buffer.substr(0, kept), expected) << kept;
  }
}

// Room reserved generously and released past what was filled: the filled bytes stay, whatever
// page edge the filled part ends at, and the released room takes new bytes afterwards.
TEST(LargeBuffer, ReleasingPagesWithinRoomKeepsWhatIsBefore) {
  const std::size_t room = 3 * mapped_block_bytes;
  for (const std::size_t filled :
       {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
        mapped_block_bytes + 77, room - 4096, room}) {
    std::string buffer;
    reserve_large(buffer, room);
    buffer = pattern(room);
    release(buffer.data() + filled, buffer.data() + buffer.capacity());
    EXPECT_EQ(std::string_view(buffer).substr(0, filled), pattern(filled)) << filled;
    buffer.replace(filled, room - filled, pattern(room - filled)); // writes into released pages
    EXPECT_EQ(buffer.substr(filled), pattern(room - filled)) << filled;
    EXPECT_EQ(buffer.substr(0, filled), pattern(filled)) << filled;
  }
}

// A list's room asked for at sizes on both sides of a mapped block, grown from a list that holds
// elements already, and asked again for a count it holds: the elements stay in order, and the
// room past the last one handed back takes new elements afterwards.
TEST(LargeBuffer, ListRoomKeepsItsElementsThroughEveryStep) {
  struct Row {
    std::size_t held;  ///< elements before the room is asked for
    std::size_t count; ///< the room asked for
    std::size_t sure;  ///< of those, sure to be written
  };
  constexpr std::size_t per_block = mapped_block_bytes / sizeof(std::uint64_t);
  const Row rows[] = {{0, 100, 0},
                      {10, per_block - 1, per_block - 1},
                      {1000, per_block, 0},
                      {per_block / 2, 3 * per_block + 7, per_block},
                      {0, 5 * per_block, 5 * per_block}};
  for (const Row& row : rows) {
    std::vector<std::uint64_t> list;
    for (std::size_t i = 0; i < row.held; ++i)
      list.push_back(i);
    reserve_room(list, row.count, row.sure);
    ASSERT_GE(list.capacity(), row.count) << row.count;
    for (std::size_t i = row.held; i < row.count; ++i)
      list.push_back(i);
    reserve_room(list, row.count, row.count); // a kept room filled again
    list.resize(row.count / 3);
    release_unused_room(list);
    for (std::size_t i = list.size(); i < row.count; ++i)
      list.push_back(i);
    ASSERT_EQ(list.size(), row.count);
    for (std::size_t i = 0; i < row.count; ++i)
      ASSERT_EQ(list[i], i) << row.count;
  }
}

} // namespace
} // namespace large_memory
