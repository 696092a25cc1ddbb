// Trimming treats exactly the Unicode White_Space characters as space, at both ends.
#include <gtest/gtest.h>

#include "comment_directives/white_space.hpp"

namespace {

using comment_directives::trim_white_space;
using namespace std::string_view_literals;

TEST(TrimWhiteSpace, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
  const char* spaces[] = {"\t",           "\n",           "\v",
                          "\f",           "\r",           " ",
                          "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
                          "\xE2\x80\x80", "\xE2\x80\x85", "\xE2\x80\x8A",
                          "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                          "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (const char* space : spaces) {
    const std::string text = std::string(space) + space + "a b" + space;
    EXPECT_EQ(trim_white_space(text), "a b") << testing::PrintToString(space);
  }
}

TEST(TrimWhiteSpace, KeepsWhatIsNotWhiteSpace) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  const Case cases[] = {
      {"", ""},
      {" \t ", ""},
      {"\xE2\x80\x8B x", "\xE2\x80\x8B x"}, // U+200B ZERO WIDTH SPACE is no White_Space
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},   // nor is U+FEFF
      {"\xE2\x80\x8C", "\xE2\x80\x8C"},     // U+200C
      {"\xC2 x", "\xC2 x"},                 // a lone lead byte is no space
      {"x \x85", "x \x85"},                 // a lone continuation byte neither
      {"\xE2\x80", "\xE2\x80"},             // a truncated U+2000
      {"\xE9\x80\x80", "\xE9\x80\x80"},     // U+9000, same tail bytes as U+3000
      {"\x00 a\x00"sv, "\x00 a\x00"sv},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_white_space(c.text), c.want) << testing::PrintToString(std::string(c.text));
  }
}

} // namespace
