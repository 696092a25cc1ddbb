// The hand-kept lower-casing table against libunistring's full lower case of each code point
// taken alone: both come from Unicode 14.0.0, so every code point must agree before the table
// can give way to the library.
#include "schema/association/lowercase_table.hpp"

#include <gtest/gtest.h>

#include <unicase.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

using namespace schema::association;

std::vector<std::uint32_t> table_lower(std::uint32_t cp) {
  for (const lowercase::Multi& m : lowercase::kMulti) {
    if (m.from == cp) {
      std::vector<std::uint32_t> out;
      for (const std::uint32_t to : m.to)
        if (to != 0)
          out.push_back(to);
      return out;
    }
  }
  const auto* const end = std::end(lowercase::kRuns);
  const auto* run =
      std::lower_bound(std::begin(lowercase::kRuns), end, cp,
                       [](const lowercase::Run& r, std::uint32_t value) { return r.last < value; });
  if (run != end && run->first <= cp && (cp - run->first) % run->stride == 0)
    cp = static_cast<std::uint32_t>(static_cast<std::int64_t>(cp) + run->delta);
  return {cp};
}

std::vector<std::uint32_t> library_lower(std::uint32_t cp) {
  const ucs4_t one = cp;
  ucs4_t buffer[8];
  std::size_t length = std::size(buffer);
  ucs4_t* lower = u32_tolower(&one, 1, nullptr, nullptr, buffer, &length);
  std::vector<std::uint32_t> out(lower, lower + length);
  if (lower != buffer)
    std::free(lower);
  return out;
}

TEST(LowercaseTable, AgreesWithLibunistringOnEveryCodePoint) {
  std::size_t differing = 0;
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF)
      continue;
    if (table_lower(cp) != library_lower(cp)) {
      ADD_FAILURE_AT(__FILE__, __LINE__) << "U+" << std::hex << cp;
      if (++differing == 10)
        break;
    }
  }
  EXPECT_EQ(differing, 0u);
}

} // namespace
