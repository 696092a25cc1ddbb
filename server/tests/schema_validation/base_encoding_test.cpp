// The strict Base16/32/64 decoders: accepted texts with their bytes, and the rejections that
// matter (padding, length, alphabet, non-zero leftover bits, white space).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "schema_validation/support/base_encoding.hpp"

namespace {

using namespace schema_validation::support;

using Decoder = std::optional<std::string> (*)(std::string_view);

// An empty string in bytes means a text accepted as zero bytes, which is a different outcome from
// a rejection.
struct Row {
  std::string text;
  std::optional<std::string> bytes; // nothing: rejected
};

// Compares optional with optional, so a decoder that returned an empty string for a bad text would
// fail the row rather than pass as a rejection.
void check(Decoder decode, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // The quotes in the failure text make blanks and line ends in the input visible.
    EXPECT_EQ(decode(row.text), row.bytes) << "\"" << row.text << "\"";
  }
}

// Two digits make one byte, so an odd length is refused. The expected bytes of "00FF" need an
// explicit length, because a plain literal would end at its zero byte.
TEST(BaseEncoding, Base16) {
  check(decode_base16, {
                           {"", ""},
                           {"66", "f"},
                           {"666F6F626172", "foobar"},
                           {"666f6F", "foo"}, // either case
                           {"00FF", std::string("\0\xFF", 2)},
                           {"6", std::nullopt},
                           {"666", std::nullopt},
                           {"6G", std::nullopt},
                           {"66 6F", std::nullopt},
                           {"66=", std::nullopt},
                       });
}

// Eight symbols of 5 bits carry 5 bytes. A final block may hold 2, 4, 5 or 7 symbols before its
// padding; 1, 3 or 6 would leave a symbol that completes no byte. "MY" is 01100 11000: the first 8
// bits are 'f' and the last two are zero. "MZ" ends in 11001, leaving 01, so it is refused.
TEST(BaseEncoding, Base32) {
  check(decode_base32, {
                           {"", ""},
                           {"MY======", "f"},
                           {"MZXQ====", "fo"},
                           {"MZXW6===", "foo"},
                           {"MZXW6YQ=", "foob"},
                           {"MZXW6YTB", "fooba"},
                           {"MZXW6YTBOI======", "foobar"},
                           {"mzxw6ytb", std::nullopt}, // upper case only
                           {"MZXW6YT", std::nullopt},  // not a whole block
                           {"MY", std::nullopt},       // padding required
                           {"MZ======", std::nullopt}, // leftover bits not zero
                           {"MZXR====", std::nullopt},
                           {"M=======", std::nullopt}, // one symbol carries no byte
                           {"MZX=====", std::nullopt},
                           {"MZXW6Y==", std::nullopt},
                           {"========", std::nullopt},
                           {"MY======MY======", std::nullopt}, // padding inside the text
                           {"MY=A====", std::nullopt},
                           {"MZXW6YT1", std::nullopt}, // 1 is not in the alphabet
                           {"MZXW 6YTB", std::nullopt},
                       });
}

// Four symbols of 6 bits carry 3 bytes. "Zg" is 011001 100000, 'f' plus four zero bits, while "Zh"
// leaves 0001 and is refused. With three symbols two bits are left over: zero in "Zm8=", 01 in
// "Zm9=".
TEST(BaseEncoding, Base64) {
  check(decode_base64, {
                           {"", ""},
                           {"Zg==", "f"},
                           {"Zm8=", "fo"},
                           {"Zm9v", "foo"},
                           {"Zm9vYg==", "foob"},
                           {"Zm9vYmFy", "foobar"},
                           {"+/+/", "\xFB\xFF\xBF"},
                           {"Zg", std::nullopt},   // padding required
                           {"Zg=", std::nullopt},  // not a whole block
                           {"Zh==", std::nullopt}, // leftover bits not zero
                           {"Zm9=", std::nullopt},
                           {"Z===", std::nullopt},
                           {"====", std::nullopt},
                           {"Zg==Zg==", std::nullopt}, // padding inside the text
                           {"Z=g=", std::nullopt},
                           {"Zm9v\n", std::nullopt},
                           {"Zm 9v", std::nullopt},
                           {"-_-_", std::nullopt}, // URL-safe alphabet
                       });
}

// Differs from plain Base64 only in the symbols for 62 and 63, so "-_-_" gives the bytes that
// "+/+/" gives there. Each alphabet refuses the other's symbols, and padding stays required.
TEST(BaseEncoding, Base64Url) {
  check(decode_base64url, {
                              {"", ""},
                              {"Zg==", "f"},
                              {"-_-_", "\xFB\xFF\xBF"},
                              {"Zm9vYmFy", "foobar"},
                              {"+/+/", std::nullopt},
                              {"Zg", std::nullopt},
                              {"Zh==", std::nullopt},
                          });
}

// Every byte string round-trips through one accepted encoding: encode a range of lengths and
// values here by the book and decode them back.
TEST(BaseEncoding, RoundTrip) {
  // The position of a character in each table is the value it encodes.
  static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static constexpr char kB32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  // Lengths 0 to 39 reach every possible size of final block, for groups of 3 and of 5 bytes.
  for (std::size_t n = 0; n < 40; ++n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) {
      // A fixed pattern that wraps at 256: for n = 7 and i = 6, 222 + 77 = 299 becomes 43.
      bytes += static_cast<char>((i * 37 + n * 11) & 0xFF);
    }
    std::string b64;
    for (std::size_t i = 0; i < n; i += 3) {
      const std::size_t take = std::min<std::size_t>(3, n - i);
      unsigned v = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        // Missing bytes count as zero, which gives the zero leftover bits the decoder insists on.
        // The cast keeps bytes above 0x7F from being sign-extended over the earlier ones.
        v = (v << 8) | (k < take ? static_cast<unsigned char>(bytes[i + k]) : 0u);
      }
      for (std::size_t k = 0; k < 4; ++k) {
        // A group of take bytes needs take + 1 symbols: one byte gives two symbols and two '='.
        b64 += k <= take ? kB64[(v >> (18 - 6 * k)) & 63] : '=';
      }
    }
    EXPECT_EQ(decode_base64(b64), bytes) << b64;
    std::string b32;
    for (std::size_t i = 0; i < n; i += 5) {
      const std::size_t take = std::min<std::size_t>(5, n - i);
      // The group holds 40 bits, more than a 32-bit unsigned can keep.
      unsigned long long v = 0;
      for (std::size_t k = 0; k < 5; ++k) {
        v = (v << 8) | (k < take ? static_cast<unsigned char>(bytes[i + k]) : 0u);
      }
      // Rounds take * 8 / 5 up: 1 to 5 bytes give 2, 4, 5, 7 and 8 symbols.
      const std::size_t symbols = (take * 8 + 4) / 5;
      for (std::size_t k = 0; k < 8; ++k) {
        b32 += k < symbols ? kB32[(v >> (35 - 5 * k)) & 31] : '=';
      }
    }
    EXPECT_EQ(decode_base32(b32), bytes) << b32;
  }
}

} // namespace
