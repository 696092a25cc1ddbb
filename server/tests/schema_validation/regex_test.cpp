// Schema regular expressions: the pattern rewrite, which engine compiles what (RE2 first, the
// backtracking engine for lookaround, backreferences and what else RE2 refuses, neither for the
// rest), unanchored search, the backtracking engine's limits, and the bounded per-thread cache.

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
  EXPECT_EQ(kBacktrackMatchLimit, 100000u);
  EXPECT_EQ(kBacktrackDepthLimit, 10000u);
  EXPECT_EQ(kBacktrackHeapLimitKiB, 4096u);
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
      // ECMA-262's Unicode property names become the short ones both engines read
      {"^\\p{Letter}+$", "^\\p{L}+$"},
      {"\\P{Lowercase_Letter}", "\\P{Ll}"},
      {"\\p{General_Category=Decimal_Number}", "\\p{Nd}"},
      {"\\p{gc=Lu}", "\\p{Lu}"},
      {"\\p{Script=Greek}\\p{sc=Latin}", "\\p{Greek}\\p{Latin}"},
      {"[\\p{Letter}_]", "[\\p{L}_]"},
      {"\\p{Cased_Letter}", "\\p{L&}"},
      {"\\p{L}\\p{Greek}", std::nullopt},
      {"\\p{Script_Extensions=Greek}", std::nullopt}, // left for the engines to refuse
      {"\\p{letter}", std::nullopt},                  // names are case-sensitive
      {"\\\\p{Letter}", std::nullopt},                // an escaped backslash, then text
      {"\\p{Letter", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rewrite_pattern(row.in), row.out) << row.in;
  }
}

// Which engine takes a pattern: RE2 whenever it can, the backtracking engine only for what RE2
// refuses, and neither for what both refuse.
TEST(Regex, CompileTable) {
  enum class Takes { linear, backtracking, neither };
  struct Row {
    std::string pattern;
    Takes takes;
  };
  const std::vector<Row> rows = {
      {"^[a-z]+$", Takes::linear},
      {"(?<year>\\d{4})-(?<month>\\d{2})", Takes::linear},
      {"^\\u00e9+$", Takes::linear},
      {"^\\p{L}+$", Takes::linear},
      {"^(a+)+$", Takes::linear},     // catastrophic for a backtracking engine, linear in RE2
      {"(?=a)", Takes::backtracking}, // lookahead
      {"(?!a)", Takes::backtracking},
      {"^(?!(?:meta|local)$).*$", Takes::backtracking},
      {"(?<=a)b", Takes::backtracking}, // lookbehind of a fixed length
      {"(?<!ab|c)d", Takes::backtracking},
      {"(a)\\1", Takes::backtracking}, // backreference
      {"(?<n>a)\\k<n>", Takes::backtracking},
      {"a{1001}", Takes::backtracking}, // over RE2's repeat limit
      {"[]", Takes::backtracking},      // the empty class of ECMA-262
      {"a[^]b", Takes::backtracking},   // any character, line breaks included
      {"(?<=a+)b", Takes::neither},     // a lookbehind of varying length
      {"(?=a", Takes::neither},
      {"(", Takes::neither},
      {"\\uD800", Takes::linear}, // a lone surrogate compiles in RE2 but never matches valid text
      {"(?=a)\\uD800", Takes::neither},
      {"\\u{110000}", Takes::neither},
      {"\xC3\x28", Takes::neither}, // invalid UTF-8
      {"(?=\xC3\x28)", Takes::neither},
      {"(?=a)\\C", Takes::neither}, // one byte of a character: refused
  };
  for (const Row& row : rows) {
    for (const auto& re : {compile_regex(row.pattern), get_regex(row.pattern)}) {
      const Takes got = !re                                           ? Takes::neither
                        : re->engine() == Regex::Engine::backtracking ? Takes::backtracking
                                                                      : Takes::linear;
      EXPECT_EQ(got, row.takes) << row.pattern;
    }
  }
}

// RE2 counts 8 bytes per instruction: "a{1000}" is about 1000 instructions, so 65 of them pass
// the 524,288-byte limit (65,536 instructions) and 66 do not, although RE2's own memory budget
// would still take them. What RE2 refuses for its size goes to the backtracking engine, whose
// program holds a repeat once; a pattern too large for it too compiles in neither.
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
  EXPECT_EQ(under->engine(), Regex::Engine::linear);
  for (const std::string& pattern : {repeat(66), repeat(120), std::string("\\p{L}{1000}")}) {
    const auto over = get_regex(pattern);
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(over->engine(), Regex::Engine::backtracking);
    EXPECT_LT(over->program_bytes(), 4096u);
  }
  EXPECT_EQ(get_regex(repeat(66))->search(std::string(66000, 'a')), SearchResult::match);
  EXPECT_EQ(get_regex(repeat(66))->search(std::string(65999, 'a')), SearchResult::no_match);
  EXPECT_FALSE(compile_regex("(?:(?:(?:ab){100}){100}){100}").has_value());
}

TEST(Regex, SearchIsUnanchored) {
  struct Row {
    std::string pattern;
    std::string text;
    bool matches;
  };
  // The rows after the first block go to the backtracking engine; it reads "$", invalid UTF-8
  // in the text and "." as RE2 does.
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

      {"(?=b)", "ab", true},
      {"^(?=b)", "ab", false},
      {"^(?!(?:meta|local)$).*$", "https://github.com/x/y", true},
      {"^(?!(?:meta|local)$).*$", "meta", false},
      {"^(?!(?:meta|local)$).*$", "local", false},
      {"^(?!(?:meta|local)$).*$", "metal", true},
      {"(?<=\\$)\\d+", "costs $12", true},
      {"(?<=\\$)\\d+", "costs 12", false},
      {"^(\\w)\\w*\\1$", "abca", true},
      {"^(\\w)\\w*\\1$", "abcd", false},
      {"^(?<q>['\"]).*\\k<q>$", "'x'", true},
      {"^(?<q>['\"]).*\\k<q>$", "'x\"", false},
      {"(?!x)a$", "a\n", false}, // "$" is the end of the text only
      {"(?!x)^.$", "\xC3\xA9", true},
      {"(?!y)x", "\xFF\xFEx", true},
      {"(?!y)\\xFF", "\xFF", false}, // an invalid byte is no character
      {"(?!y)\\u00e9", "\xC3\xA9", true},
      {"a[^]b", "a\nb", true},
      {"[]", "anything", false},
      {"(?!x)a.b", "a\nb", false},
      {"a{1001}", std::string(1001, 'a'), true},
      {"a{1001}", std::string(1000, 'a'), false},
      // Unicode property names as ECMA-262 writes them
      {"^\\p{Letter}+$", "\xCF\x80", true},
      {"^\\p{Letter}+$", "123", false},
      {"^\\p{Cased_Letter}$", "A", true}, // "L&": the backtracking engine's
      {"^\\p{Cased_Letter}$", "\xE4\xB8\x80", false},
  };
  for (const Row& row : rows) {
    const auto re = get_regex(row.pattern);
    ASSERT_TRUE(re.has_value()) << row.pattern;
    EXPECT_EQ(re->search(row.text), row.matches ? SearchResult::match : SearchResult::no_match)
        << row.pattern << " in " << row.text;
  }
}

// Patterns that take exponential time in a backtracking engine stop at its limits: the search
// is undecided, soon (the time is measured in bench/regex_bench.cpp), and the same search stays
// undecided when asked again. The same texts without the trap decide.
TEST(Regex, RunawaySearchesStopUndecided) {
  struct Row {
    std::string pattern;
    std::string trap;   // takes exponential steps
    std::string benign; // decides
    SearchResult benign_result;
  };
  const std::string as(40, 'a');
  const std::vector<Row> rows = {
      {"^(?!b)(a+)+$", as + "b", as, SearchResult::match},
      {"^(?=a)(a|aa)+$", as + "b", as, SearchResult::match},
      {"^(a*)*\\1$", as + "b", "", SearchResult::match},
      {"^(?:(a+)\\1?)+$", as + "b", "aa", SearchResult::match},
      {"^(?!z)(\\w+\\s?)+$", as + "!", "ab cd", SearchResult::match},
  };
  for (const Row& row : rows) {
    const auto re = get_regex(row.pattern);
    ASSERT_TRUE(re.has_value()) << row.pattern;
    ASSERT_EQ(re->engine(), Regex::Engine::backtracking) << row.pattern;
    EXPECT_EQ(re->search(row.trap), SearchResult::undecided) << row.pattern;
    EXPECT_EQ(re->search(row.trap), SearchResult::undecided) << row.pattern;
    EXPECT_EQ(re->search(row.benign), row.benign_result) << row.pattern;
  }
  // The depth limit: one backtracking point per repetition of a group, so a long enough text
  // stops a pattern that is linear in it.
  const auto group = get_regex("^(?!x)(?:a|b)*$");
  ASSERT_TRUE(group.has_value());
  EXPECT_EQ(group->search(std::string(2000, 'a')), SearchResult::match);
  EXPECT_EQ(group->search(std::string(50000, 'a')), SearchResult::undecided);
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
      EXPECT_EQ(re->search("p" + std::to_string(i)), SearchResult::match);
      EXPECT_LE(regex_cache_stats().entries, kRegexCacheMaxEntries);
    }
    EXPECT_EQ(regex_cache_stats().entries, kRegexCacheMaxEntries);
    // Failures are entries too.
    for (std::size_t i = 0; i < 2 * kRegexCacheMaxEntries; ++i) {
      EXPECT_FALSE(get_regex("(?=" + std::to_string(i)).has_value());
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
    EXPECT_FALSE(get_regex("(?=first").has_value());
    for (std::size_t i = 0; i < 2 * kRegexCacheMaxEntries; ++i) {
      get_regex("filler" + std::to_string(i));
    }
    const auto again = get_regex("^first$");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->search("first"), SearchResult::match);
    EXPECT_EQ(again->search("first!"), SearchResult::no_match);
    EXPECT_FALSE(get_regex("(?=first").has_value());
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
