// Texts shown to the user are cut by characters, never inside one, and the ellipsis counts
// toward the limit.
#include <gtest/gtest.h>

#include "lsp_types/text_cut.hpp"

namespace {

TEST(TextCut, ShortenKeepsAtMostTheLimitIncludingTheEllipsis) {
  struct Case {
    std::string_view text;
    std::size_t limit;
    std::string_view expected;
  };
  const Case cases[] = {
      {"abc", 3, "abc"},                               // exactly the limit: kept whole
      {"abcd", 3, "ab\u2026"},                         // one over: two characters and the ellipsis
      {"", 1, ""},                                     //
      {"\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u00e9"}, // counted in characters, not bytes
      {"\u00e9\U0001F600xy", 3, "\u00e9\U0001F600\u2026"}, // never cut inside a character
      {"abcd", 0, "abcd"},                                 // no limit
  };
  for (const auto& c : cases)
    EXPECT_EQ(lsp_types::shorten(c.text, c.limit), c.expected) << c.text << " / " << c.limit;
}

TEST(TextCut, PrefixBytesCountsCharacters) {
  EXPECT_EQ(lsp_types::prefix_bytes("a\u00e9b", 2), 3u);
  EXPECT_EQ(lsp_types::prefix_bytes("a\u00e9b", 0), 0u);
  EXPECT_EQ(lsp_types::prefix_bytes("a\u00e9b", 9), 4u); // fewer characters: the whole text
}

} // namespace
