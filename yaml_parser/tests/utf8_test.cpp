// The UTF-8 module (both readers, the writer, the validity check, the repair) and the ASCII
// helpers, each held against an independent answer: Unicode's tables of ill-formed sequences,
// every code point, every byte.
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using yaml_parser::utf8::Decoded;
namespace utf8 = yaml_parser::utf8;
namespace ascii = yaml_parser::ascii;

// Encodes a code point by the bit layout alone (surrogates too), independently of `utf8::append`.
std::string encode_bits(std::uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Every code point: the writer agrees with the bit layout, both readers read it back, and the
// text is valid exactly when the code point is a scalar value (not a surrogate).
TEST(Utf8, EveryCodePointRoundTrips) {
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    const std::string bytes = encode_bits(cp);
    const bool scalar = cp < 0xD800 || cp > 0xDFFF;
    const Decoded whole{static_cast<char32_t>(cp), bytes.size()};
    if (scalar) {
      std::string written;
      utf8::append(written, static_cast<char32_t>(cp));
      ASSERT_EQ(written, bytes) << std::hex << cp;
      ASSERT_EQ(utf8::decode_well_formed(bytes, 0), whole) << std::hex << cp;
    } else {
      ASSERT_EQ(utf8::decode_well_formed(bytes, 0), (Decoded{0xFFFD, 0})) << std::hex << cp;
    }
    // The scanners' reader decodes by the bits, surrogates included.
    ASSERT_EQ(utf8::decode(bytes, 0), whole) << std::hex << cp;
    ASSERT_EQ(utf8::is_valid(bytes), scalar) << std::hex << cp;
    ASSERT_EQ(utf8::repair(bytes) == bytes, scalar) << std::hex << cp;
  }
}

// Sequences that are not well-formed, and what each reader makes of them.
TEST(Utf8, IllFormedSequences) {
  struct Case {
    std::string_view bytes;
    Decoded fast; // `decode`
    const char* what;
  };
  const Case cases[] = {
      {"\x80", {0xFFFD, 1}, "stray continuation byte"},
      {"\xBF", {0xFFFD, 1}, "stray continuation byte"},
      {"\xF8\x88\x80\x80\x80", {0xFFFD, 1}, "five-byte lead"},
      {"\xFF", {0xFFFD, 1}, "byte FF"},
      {"\xC3", {0xFFFD, 1}, "two-byte sequence cut short"},
      {"\xF0\x9F", {0xFFFD, 1}, "four-byte sequence cut short"},
      {"\xE2\x28\xA1", {0xFFFD, 1}, "second byte not a continuation"},
      {"\xE2\x82\x28", {0xFFFD, 1}, "third byte not a continuation"},
      // Shapes that only the checking reader refuses: the fast one decodes the bits.
      {"\xC0\xAF", {0x2F, 2}, "overlong '/' in two bytes"},
      {"\xC1\xBF", {0x7F, 2}, "overlong U+007F"},
      {"\xE0\x80\xAF", {0x2F, 3}, "overlong '/' in three bytes"},
      {"\xF0\x80\x80\xAF", {0x2F, 4}, "overlong '/' in four bytes"},
      {"\xED\xA0\x80", {0xD800, 3}, "high surrogate"},
      {"\xED\xBF\xBF", {0xDFFF, 3}, "low surrogate"},
      {"\xF4\x90\x80\x80", {0x110000, 4}, "above U+10FFFF"},
      {"\xF7\xBF\xBF\xBF", {0x1FFFFF, 4}, "lead F7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::decode(c.bytes, 0), c.fast) << c.what;
    EXPECT_EQ(utf8::well_formed_length(c.bytes, 0), 0u) << c.what;
    EXPECT_EQ(utf8::decode_well_formed(c.bytes, 0), (Decoded{0xFFFD, 0})) << c.what;
    EXPECT_FALSE(utf8::is_valid(c.bytes)) << c.what;
  }
  // Neither reader looks past the end of the view, even when the bytes beyond would fit.
  const std::string_view cut = std::string_view("\xE2\x82\xAC", 3).substr(0, 2);
  EXPECT_EQ(utf8::decode(cut, 0), (Decoded{0xFFFD, 1}));
  EXPECT_EQ(utf8::decode_well_formed(cut, 0), (Decoded{0xFFFD, 0}));
}

TEST(Utf8, FindInvalidNamesTheFirstBadByte) {
  struct Case {
    std::string_view text;
    std::optional<std::size_t> bad;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"plain ASCII, longer than one word of eight bytes", std::nullopt},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", std::nullopt},
      {"\x80", 0},
      {"abcdefghijklmnop\xC3", 16},            // cut short at the end, after whole ASCII words
      {"abcdefgh\xC3\xA9xyz\xED\xA0\x80", 13}, // surrogate after a well-formed character
      {"abcdefg\xE0\x80\xAF", 7},              // overlong form straddling a word
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::find_invalid(c.text), c.bad) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(utf8::is_valid(c.text), !c.bad.has_value());
  }
}

// One U+FFFD per maximal ill-formed subpart: Unicode's own examples (chapter 3, "U+FFFD
// Substitution of Maximal Subparts") and the cases around them.
TEST(Utf8, RepairReplacesEachMaximalSubpart) {
  const std::string r(utf8::replacement_character);
  struct Case {
    std::string_view in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"well-formed \xC3\xA9\xF0\x9F\x98\x80", "well-formed \xC3\xA9\xF0\x9F\x98\x80"},
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + r + r + r + "b" + r + "c" + r + r + "d"},
      {"\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41", r + r + r + r + r + r + r + r + "A"},
      {"\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", r + r + r + r + r + r + r + r + "A"},
      {"\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42", r + r + r + r + r + "A" + r + r + "B"},
      {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", r + r + r + r + "A"},
      {"\xF0\x9F\x98", r},    // cut short at the end: one subpart
      {"x\xE2\x82", "x" + r}, // the same for three bytes
      {"\xC3\x28", r + "("},  // the byte that broke the sequence starts afresh
  };
  for (const auto& c : cases) {
    const std::string repaired = utf8::repair(c.in);
    EXPECT_EQ(repaired, c.out) << testing::PrintToString(std::string(c.in));
    EXPECT_TRUE(utf8::is_valid(repaired));
  }
}

TEST(Utf8, ContinuationAndSequenceLength) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    EXPECT_EQ(utf8::is_continuation(static_cast<char>(byte)), b >= 0x80 && b <= 0xBF) << b;
    const std::size_t expected = b < 0x80   ? 1
                                 : b < 0xC0 ? 1
                                 : b < 0xE0 ? 2
                                 : b < 0xF0 ? 3
                                 : b < 0xF8 ? 4
                                            : 1;
    EXPECT_EQ(utf8::sequence_length(byte), expected) << b;
  }
}

// Every byte against the C library in the "C" locale, which classifies ASCII only.
TEST(Ascii, EveryByteAgreesWithTheCLibrary) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool in_ascii = b < 0x80;
    EXPECT_EQ(ascii::is_digit(c), in_ascii && std::isdigit(b) != 0) << b;
    EXPECT_EQ(ascii::is_hex(c), in_ascii && std::isxdigit(b) != 0) << b;
    EXPECT_EQ(ascii::is_alpha(c), in_ascii && std::isalpha(b) != 0) << b;
    EXPECT_EQ(ascii::is_alnum(c), in_ascii && std::isalnum(b) != 0) << b;
    EXPECT_EQ(ascii::is_upper(c), in_ascii && std::isupper(b) != 0) << b;
    EXPECT_EQ(ascii::is_lower(c), in_ascii && std::islower(b) != 0) << b;
    EXPECT_EQ(ascii::to_lower(c), in_ascii ? static_cast<char>(std::tolower(b)) : c) << b;
    // YAML's blanks are the C library's: space and tab. Its breaks are LF and CR only, not the
    // form feed and vertical tab that isspace also takes.
    EXPECT_EQ(ascii::is_blank(c), in_ascii && std::isblank(b) != 0) << b;
    EXPECT_EQ(ascii::is_break(c), b == '\n' || b == '\r') << b;
    EXPECT_EQ(ascii::is_blank_or_break(c),
              in_ascii && std::isspace(b) != 0 && b != '\f' && b != '\v')
        << b;
    const int expected_value = !ascii::is_hex(c)    ? -1
                               : ascii::is_digit(c) ? b - '0'
                                                    : std::tolower(b) - 'a' + 10;
    EXPECT_EQ(ascii::hex_digit_value(c), expected_value) << b;
  }
}

// Every byte against the indicator characters written out once more, so that a character
// dropped from or added to the one set shows here.
TEST(Ascii, IndicatorsAreExactlyYamlsNineteen) {
  const std::string_view indicators = "-?:,[]{}#&*!|>'\"%@`";
  const std::string_view flow = ",[]{}";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool listed = b != 0 && indicators.find(c) != std::string_view::npos;
    EXPECT_EQ(ascii::is_indicator(c), listed) << b;
    EXPECT_EQ(ascii::is_flow_indicator(c), b != 0 && flow.find(c) != std::string_view::npos) << b;
  }
}

TEST(Ascii, CaseInsensitiveComparison) {
  EXPECT_TRUE(ascii::equals_ignoring_case("Content-Length", "content-LENGTH"));
  EXPECT_TRUE(ascii::equals_ignoring_case("", ""));
  EXPECT_FALSE(ascii::equals_ignoring_case("yaml", "yml"));
  EXPECT_FALSE(ascii::equals_ignoring_case("a", "b"));
  // Only A-Z fold: "É" (C3 89) and "é" (C3 A9) stay apart, as do '@' and '`' (0x40, 0x60).
  EXPECT_FALSE(ascii::equals_ignoring_case("\xC3\x89", "\xC3\xA9"));
  EXPECT_FALSE(ascii::equals_ignoring_case("@", "`"));
  std::string text = "HeLLo, \xC3\x89T\xC3\x89!";
  ascii::lower_in_place(text);
  EXPECT_EQ(text, "hello, \xC3\x89t\xC3\x89!");
}

// Zeros in front only up to the width asked for; a value wider than it is written whole.
TEST(Ascii, AppendHexWritesTheFewestDigitsFromTheWidthUp) {
  struct Case {
    std::uint64_t value;
    std::size_t min_digits;
    ascii::HexCase letters;
    std::string_view expected;
  };
  constexpr auto lower = ascii::HexCase::lower;
  constexpr auto upper = ascii::HexCase::upper;
  const Case cases[] = {
      {0, 1, lower, "0"},
      {0, 0, lower, "0"}, // a value has at least one digit
      {0xA, 2, upper, "0A"},
      {0xAB, 2, lower, "ab"},
      {0x1F600, 4, upper, "1F600"},
      {0x85, 4, upper, "0085"},
      {0xFFFFFFFFFFFFFFFFu, 1, lower, "ffffffffffffffff"},
      {1, 40, lower, "0000000000000001"}, // at most 16 digits
  };
  for (const Case& c : cases) {
    std::string out = "x";
    ascii::append_hex(out, c.value, c.min_digits, c.letters);
    EXPECT_EQ(out, "x" + std::string(c.expected)) << c.value;
  }
}

} // namespace
