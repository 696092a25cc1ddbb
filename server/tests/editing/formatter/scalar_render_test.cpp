// Scalar texts alone: the double-quoted escapes (C0 controls the loader never hands over
// included) and the plain-text decision.
#include "editing/formatter/scalar_render.hpp"

#include <gtest/gtest.h>

namespace editing::formatter::scalar_render {
namespace {

TEST(ScalarRender, DoubleQuotedEscapes) {
  EXPECT_EQ(double_quoted(std::string_view("\0\a\b\t\n\v\f\r\x1b\x01", 10)),
            "\"\\0\\a\\b\\t\\n\\v\\f\\r\\e\\x01\"");
  // DEL, C1 controls, U+FFFE and U+FFFF are outside YAML's printable set: libyaml refuses them
  // raw, so they are escaped.
  EXPECT_EQ(double_quoted("\x7f"), "\"\\x7F\"");
  EXPECT_EQ(double_quoted("\xc2\x85\xc2\x90\xc2\xa0"), "\"\\N\\x90\\_\"");
  EXPECT_EQ(double_quoted("\xe2\x80\xa8\xe2\x80\xa9"), "\"\\L\\P\"");
  EXPECT_EQ(double_quoted("\xef\xbb\xbf\xef\xbf\xbe\xef\xbf\xbf"), "\"\\uFEFF\\uFFFE\\uFFFF\"");
  EXPECT_EQ(double_quoted("say \"hi\" \\ \xc3\xa9"), "\"say \\\"hi\\\" \\\\ \xc3\xa9\"");
  EXPECT_EQ(single_quoted("it's"), "'it''s'");
}

TEST(ScalarRender, EscapeOnlyCharacters) {
  EXPECT_TRUE(needs_escapes("a\tb"));
  EXPECT_TRUE(needs_escapes("\x7f"));
  EXPECT_TRUE(needs_escapes("\xc2\x9f"));
  EXPECT_TRUE(needs_escapes("\xef\xbb\xbf"));
  EXPECT_TRUE(needs_escapes("\xff")); // not UTF-8
  EXPECT_FALSE(needs_escapes("caf\xc3\xa9 \xe2\x82\xac"));
}

// The scans for raw unprintable characters and raw Unicode breaks pass eight ASCII bytes at a
// time: each sequence is found at every offset around those steps, and its near neighbours
// (printable, or other breaks) are not.
TEST(ScalarRender, RawCharacterScansAtEveryOffset) {
  struct Row {
    std::string_view bytes;
    bool unprintable;
    bool unicode_break;
  };
  const Row rows[] = {
      {"\x7f", true, false},          {"\xc2\x9f", true, false},
      {"\xef\xbf\xbe", true, false},  {"\xef\xbf\xbf", true, false},
      {"\xc2\x85", false, true},      {"\xe2\x80\xa8", false, true},
      {"\xe2\x80\xa9", false, true},  {"~", false, false},
      {"\xc2\xa0", false, false},     {"\xef\xbf\xbd", false, false},
      {"\xe2\x80\xaa", false, false},
  };
  for (const auto& row : rows) {
    for (std::size_t at = 0; at < 20; ++at) {
      for (std::size_t after = 0; after < 10; after += 9) {
        const std::string text =
            std::string(at, 'a') + std::string(row.bytes) + std::string(after, 'b');
        SCOPED_TRACE(testing::Message() << "offset " << at << ", " << after << " after");
        EXPECT_EQ(holds_raw_unprintable(text), row.unprintable);
        EXPECT_EQ(holds_raw_unicode_break(text), row.unicode_break);
      }
    }
  }
}

// Bytes that are not well-formed UTF-8 are never written raw: each one becomes a "\x" escape and
// the well-formed characters around it stay as they are.
TEST(ScalarRender, IllFormedBytesAreEscapedOneByOne) {
  struct Row {
    const char* value;
    const char* written;
  };
  const Row rows[] = {
      {"\xc0\xaf", "\"\\xC0\\xAF\""},                        // overlong "/"
      {"\xe0\x80\xaf", "\"\\xE0\\x80\\xAF\""},               // overlong, three bytes
      {"\xed\xa0\x80", "\"\\xED\\xA0\\x80\""},               // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\""},      // above U+10FFFF
      {"a\xe2\x82", "\"a\\xE2\\x82\""},                      // cut short at the end
      {"\x80z", "\"\\x80z\""},                               // a continuation byte alone
      {"\xf0\x9f\x98\x80\xff", "\"\xf0\x9f\x98\x80\\xFF\""}, // four bytes kept, then a stray
  };
  for (const auto& r : rows) {
    EXPECT_TRUE(needs_escapes(r.value)) << r.written;
    EXPECT_FALSE(plain_scans_back(r.value, Place{})) << r.written;
    EXPECT_EQ(double_quoted(r.value), r.written);
  }
  // White space beyond ASCII at either end keeps a text quoted; inside it does not.
  EXPECT_FALSE(plain_scans_back("\xc2\xa0x", Place{}));
  EXPECT_FALSE(plain_scans_back("x\xe3\x80\x80", Place{}));
  EXPECT_TRUE(plain_scans_back("x\xe3\x80\x80y", Place{}));
  EXPECT_TRUE(plain_scans_back("\xf0\x9f\x98\x80", Place{}));
}

TEST(ScalarRender, PlainScansBack) {
  struct Row {
    const char* text;
    bool block;
    bool flow;
  };
  const Row rows[] = {
      {"hello", true, true},   {"a:b", true, true},    {"a#b", true, true},
      {"-x", true, true},      {"....", true, true},   {"---x", true, true},
      {"x[0]", true, false},   {"a,b", true, false},   {"- x", false, false},
      {"? x", false, false},   {": x", false, false},  {",x", false, false},
      {"x:", false, false},    {"a: b", false, false}, {"a #b", false, false},
      {"... x", false, false}, {"---", false, false},  {"#x", false, false},
      {"&a", false, false},    {"*a", false, false},   {"!t", false, false},
      {"|x", false, false},    {"'x", false, false},   {"\"x", false, false},
      {"%x", false, false},    {"@x", false, false},   {"`x", false, false},
      {" x", false, false},    {"x ", false, false},   {"\xc2\xa0x", false, false},
      {"", false, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(plain_scans_back(r.text, Place{false, false}), r.block) << r.text;
    EXPECT_EQ(plain_scans_back(r.text, Place{true, false}), r.flow) << r.text;
  }
  EXPECT_TRUE(plain_scans_back(std::string(1024, 'k'), Place{false, true}));
  EXPECT_FALSE(plain_scans_back(std::string(1025, 'k'), Place{false, true}));
}

TEST(ScalarRender, ResolvesToString) {
  for (const char* s : {"123", "0x1F", "0o17", "-.Inf", ".nan", "true", "null", "~", "1e3"})
    EXPECT_FALSE(resolves_to_string(s, YamlVersion::V1_2)) << s;
  for (const char* s : {"yes", "y", "1_000", "0b1", "1:30", "2001-12-14", "on", "abc"})
    EXPECT_TRUE(resolves_to_string(s, YamlVersion::V1_2)) << s;
  for (const char* s : {"yes", "y", "N", "1_000", "0b1", "1:30", "2001-12-14", "Off", "<<"})
    EXPECT_FALSE(resolves_to_string(s, YamlVersion::V1_1)) << s;
  EXPECT_TRUE(resolves_to_string("abc", YamlVersion::V1_1));
}

// Quotes go only where no common reader sees anything but the same string: not where YAML 1.1
// sees a boolean, a number, a date or null (whatever version the file is meant for), nor before
// an indicator that libyaml-family readers refuse, in block and flow context alike.
TEST(ScalarRender, QuotesMayGo) {
  for (const char* kept : {// YAML 1.1 booleans and null
                           "y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO", "on", "On",
                           "ON", "off", "Off", "OFF", "true", "False", "~", "null",
                           // YAML 1.1 ints and floats
                           "0755", "007", "0b101", "0x1F", "1_000", "1:30", "22:22", "1_000.5",
                           "1:30.5", ".5", "1.", "123", "-1", "1e3", ".inf",
                           // timestamps and dates
                           "2018-12-28", "2018-12-28T19:21:20Z", "2001-12-14 21:59:43.10 -5",
                           // merge and value keys, indicators first
                           "<<", "=", ":9001", ":)", "-x", "?q", "<x", "=x", ">x", "!x", "%x", "@x",
                           "`x", "|x", "&x", "*x", "#x", "'x", "\"x", "[x", "]x", "{x", "}x",
                           // what would not scan back as this one scalar
                           "", " x", "x ", "a: b", "a #b", "x:", "...", "--- x"}) {
    EXPECT_FALSE(quotes_may_go(kept, Place{false, false})) << kept;
    EXPECT_FALSE(quotes_may_go(kept, Place{true, false})) << kept;
    EXPECT_FALSE(quotes_may_go(kept, Place{false, true})) << kept;
  }
  for (const char* plain : {"hello", "minio", "server", "a:b", "a#b", ".x", "....", "x-y", "v1.2.3",
                            "yes!", "2018-12", "caf\xc3\xa9"}) {
    EXPECT_TRUE(quotes_may_go(plain, Place{false, false})) << plain;
    EXPECT_TRUE(quotes_may_go(plain, Place{true, false})) << plain;
  }
  // Flow indicators still count inside a flow collection only; so do "?" (older readers end a
  // plain scalar there) and ":" before a character libyaml takes for an indicator in flow.
  for (const char* block_only : {"a,b", "http://x.io/a?b=c", "x?", "x:?", "x:,y", "x:]"}) {
    EXPECT_TRUE(quotes_may_go(block_only, Place{false, false})) << block_only;
    EXPECT_FALSE(quotes_may_go(block_only, Place{true, false})) << block_only;
  }
}

} // namespace
} // namespace editing::formatter::scalar_render
