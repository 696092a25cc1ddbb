// The test server's gzip encoder, checked against fixed bytes: libcurl decoding them in the
// client tests is the round trip, this pins the format.
#include <gtest/gtest.h>

#include "http_test_server.hpp"

namespace {

TEST(GzipCompress, HeaderTrailerAndRunCompression) {
  const std::string empty = http_test::gzip_compress("");
  ASSERT_GE(empty.size(), 18u);
  EXPECT_EQ(empty.substr(0, 3), std::string("\x1f\x8b\x08", 3));
  // CRC-32 of nothing is 0, and so is the size.
  EXPECT_EQ(empty.substr(empty.size() - 8), std::string(8, '\0'));

  const std::string abc = http_test::gzip_compress("abc");
  // CRC-32 of "abc" is 0x352441c2, little-endian, then the size 3.
  EXPECT_EQ(abc.substr(abc.size() - 8), std::string("\xc2\x41\x24\x35\x03\x00\x00\x00", 8));

  EXPECT_LT(http_test::gzip_compress(std::string(1'000'000, 'x')).size(), 8'000u);
}

} // namespace
