// Schema regular expressions: the pattern rewrite, what compiles and what does not (lookaround,
// backreferences, the compiled-size limit), unanchored search, and the bounded per-thread cache.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "schema_validation/support/limits.hpp"
#include "schema_validation/support/regex.hpp"
#include "schema_validation/support/regex_rewrite.hpp"

namespace {

using namespace schema_validation::support;

TEST(RegexLimits, Values) {
  EXPECT_EQ(kMaxPatternBytes, 1024u);
  EXPECT_EQ(kMaxProgramBytes, 524288u);
  EXPECT_EQ(kRegexMaxMem, 1024u * 1024u);
  EXPECT_EQ(kRegexCacheMaxEntries, 256u);
  EXPECT_EQ(kRegexCacheMaxBytes, 8u * 1024u * 1024u);
}

TEST(RegexRewrite, Table) {
  struct Row {
    std::string in;
    std::optional<std::string> out; // nothing: unchanged
  };
  const std::vector<Row> rows = {
      {"^[a-z]+$", std::nullopt},
      {"", std::nullopt},
      {"\\u0041", "\\x{41}"},
      {"a\\u00e9b", "a\\x{E9}b"},
      {"\\u{1F600}", "\\x{1F600}"},
      {"\\U0001F600", "\\x{1F600}"},
      {"\\uD83D\\uDE00", "\\x{1F600}"},           // a surrogate pair is one code point
      {"\\uD83Dx", "\\x{D83D}x"},                 // a lone surrogate stays one (and fails later)
      {"[\\u0041-\\u005A]", "[\\x{41}-\\x{5A}]"}, // escapes inside a class too
      {"\\\\u0041", std::nullopt},                // an escaped backslash, then plain text
      {"\\\\\\u0041", "\\\\\\x{41}"},
      {"\\u004", std::nullopt}, // malformed: left for RE2 to refuse
      {"\\u{}", std::nullopt},
      {"\\u{123456789}", std::nullopt},
      {"\\UFFFF", std::nullopt},
      {"(?<name>a)", "(?P<name>a)"},
      {"(?<a>x)(?<b>y)", "(?P<a>x)(?P<b>y)"},
      {"(?<=a)b", std::nullopt}, // lookbehind is not a group name
      {"(?<!a)b", std::nullopt},
      {"[(?<n>]", std::nullopt},             // inside a class: literal characters
      {"[]?<n>](?<n>a)", "[]?<n>](?P<n>a)"}, // "]" first in a class is a member
      {"[^]?<n>](?<n>a)", "[^]?<n>](?P<n>a)"},
      {"[[:alpha:]](?<n>a)", "[[:alpha:]](?P<n>a)"},
      {"[\\]](?<n>a)", "[\\]](?P<n>a)"},
      {"\\(?<n>a)", std::nullopt}, // an escaped parenthesis opens no group
      {"a\\", std::nullopt},
      {"\\u", std::nullopt},
      {"(?<", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rewrite_pattern(row.in), row.out) << row.in;
  }
}

TEST(Regex, CompileTable) {
  struct Row {
    std::string pattern;
    bool compiles;
  };
  const std::vector<Row> rows = {
      {"^[a-z]+$", true},
      {"(?<year>\\d{4})-(?<month>\\d{2})", true},
      {"^\\u00e9+$", true},
      {"^\\p{L}+$", true},
      {"(?=a)", false}, // lookahead
      {"(?!a)", false},
      {"(?<=a)b", false}, // lookbehind
      {"(a)\\1", false},  // backreference
      {"(?<n>a)\\k<n>", false},
      {"a{1001}", false}, // RE2's repeat limit
      {"(", false},
      {"\\uD800", true}, // a lone surrogate compiles but never matches valid text
      {"\\u{110000}", false},
      {"\xC3\x28", false}, // invalid UTF-8
  };
  for (const Row& row : rows) {
    EXPECT_EQ(compile_regex(row.pattern).has_value(), row.compiles) << row.pattern;
    EXPECT_EQ(get_regex(row.pattern).has_value(), row.compiles) << row.pattern;
  }
}

// RE2 counts 8 bytes per instruction: "a{1000}" is about 1000 instructions, so 65 of them pass
// the 524,288-byte limit (65,536 instructions) and 66 do not, although RE2's own memory budget
// would still take them.
TEST(Regex, CompiledSizeLimit) {
  const auto repeat = [](int n) {
    std::string p;
    for (int i = 0; i < n; ++i) {
      p += "a{1000}";
    }
    return p;
  };
  const auto under = compile_regex(repeat(65));
  ASSERT_TRUE(under.has_value());
  EXPECT_LE(under->program_bytes(), kMaxProgramBytes);
  EXPECT_GT(under->program_bytes(), kMaxProgramBytes - 8 * 1000);
  EXPECT_FALSE(compile_regex(repeat(66)).has_value());
  EXPECT_FALSE(compile_regex(repeat(120)).has_value()); // over RE2's own budget too
  EXPECT_FALSE(compile_regex("\\p{L}{1000}").has_value());
  EXPECT_FALSE(get_regex(repeat(66)).has_value());
}

TEST(Regex, SearchIsUnanchored) {
  struct Row {
    std::string pattern;
    std::string text;
    bool matches;
  };
  const std::vector<Row> rows = {
      {"a", "ba", true},
      {"^a", "ba", false},
      {"a$", "ab", false},
      {"^[a-z]+$", "abc", true},
      {"^\\u00e9$", "\xC3\xA9", true},
      {"^\\uD83D\\uDE00$", "\xF0\x9F\x98\x80", true},
      {"^(?<x>ab)+$", "abab", true},
      {"b", "", false},
      {"", "", true},
      {"^.$", "\xC3\xA9", true}, // one character, two bytes
      {"x", "\xFF\xFEx", true},  // invalid UTF-8 in the text is searched through
  };
  for (const Row& row : rows) {
    const auto re = get_regex(row.pattern);
    ASSERT_TRUE(re.has_value()) << row.pattern;
    EXPECT_EQ(re->search(row.text), row.matches) << row.pattern << " in " << row.text;
  }
}

// Each test body runs on a fresh thread so that it sees an empty cache of its own.
template <class F> void on_new_thread(F f) {
  std::thread t(f);
  t.join();
}

TEST(RegexCache, EntriesAreBounded) {
  on_new_thread([] {
    EXPECT_EQ(regex_cache_stats().entries, 0u);
    for (std::size_t i = 0; i < 3 * kRegexCacheMaxEntries; ++i) {
      const std::string pattern = "^p" + std::to_string(i) + "$";
      const auto re = get_regex(pattern);
      ASSERT_TRUE(re.has_value());
      EXPECT_TRUE(re->search("p" + std::to_string(i)));
      EXPECT_LE(regex_cache_stats().entries, kRegexCacheMaxEntries);
    }
    EXPECT_EQ(regex_cache_stats().entries, kRegexCacheMaxEntries);
    // Failures are entries too.
    for (std::size_t i = 0; i < 2 * kRegexCacheMaxEntries; ++i) {
      EXPECT_FALSE(get_regex("(?=" + std::to_string(i) + ")").has_value());
      EXPECT_LE(regex_cache_stats().entries, kRegexCacheMaxEntries);
    }
  });
}

TEST(RegexCache, BytesAreBounded) {
  on_new_thread([] {
    // About 400 KB of program each (50,000 instructions): the byte bound binds long before the
    // entry bound.
    std::size_t max_seen = 0;
    for (int i = 0; i < 40; ++i) {
      std::string pattern = "x" + std::to_string(i);
      for (int k = 0; k < 50; ++k) {
        pattern += "a{1000}";
      }
      ASSERT_TRUE(get_regex(pattern).has_value());
      const auto stats = regex_cache_stats();
      EXPECT_LE(stats.bytes, kRegexCacheMaxBytes);
      max_seen = std::max(max_seen, stats.entries);
    }
    EXPECT_LT(max_seen, 40u);
    EXPECT_GT(max_seen, 10u);
  });
}

// Eviction cannot change an answer: a pattern dropped from the cache compiles again to the same
// expression, and a failure stays a failure.
TEST(RegexCache, EvictionIsNotObservable) {
  on_new_thread([] {
    ASSERT_TRUE(get_regex("^first$").has_value());
    EXPECT_FALSE(get_regex("(?=first)").has_value());
    for (std::size_t i = 0; i < 2 * kRegexCacheMaxEntries; ++i) {
      get_regex("filler" + std::to_string(i));
    }
    const auto again = get_regex("^first$");
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->search("first"));
    EXPECT_FALSE(again->search("first!"));
    EXPECT_FALSE(get_regex("(?=first)").has_value());
  });
}

TEST(RegexCache, IsPerThread) {
  on_new_thread([] {
    get_regex("^mine$");
    EXPECT_EQ(regex_cache_stats().entries, 1u);
    on_new_thread([] { EXPECT_EQ(regex_cache_stats().entries, 0u); });
  });
}

} // namespace
