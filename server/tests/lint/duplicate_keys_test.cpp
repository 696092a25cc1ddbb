// The duplicate-key check: exact codes, messages, severities and ranges over YAML texts.
#include "lint/duplicate_keys.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lint_check.hpp"

namespace {

std::string check(std::string_view text, std::uint32_t severity = 1) {
  return lint_test::run_per_document(text, [&](const auto& root, auto& out, const auto& index) {
    lint::duplicate_keys::check_node_for_duplicate_keys(root, out, severity, 0, index);
  });
}

struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(DuplicateKeys, Table) {
  const std::string key150(150, 'k');
  std::string euro60;
  for (int i = 0; i < 60; ++i)
    euro60 += "\xE2\x82\xAC"; // 60 characters, 180 bytes
  // 99 ASCII characters, then a 2-byte character as the 100th, then 50 more.
  const std::string mixed = std::string(99, 'm') + "\xC3\xA9" + std::string(50, 'n');
  const Case cases[] = {
      {"every repeat after the first", "a: 1\na: 2\na: 3",
       "duplicateKey E 1:0-1:1 Duplicate key: 'a'\nduplicateKey E 2:0-2:1 Duplicate key: 'a'\n"},
      {"quoted key compares by value", "a: 1\n'a': 2",
       "duplicateKey E 1:0-1:3 Duplicate key: 'a'\n"},
      {"double-quoted escape is the same key", "\"\\x41\": 1\nA: 2",
       "duplicateKey E 1:0-1:1 Duplicate key: 'A'\n"},
      {"collection keys are not compared", "? [x]\n: 1\n? [x]\n: 2", ""},
      {"keys of different mappings", "a:\n  a: 1\nb:\n  a: 2", ""},
      {"nested mapping reported in place", "a: 1\nb:\n  c: 1\n  c: 2\na: 3",
       "duplicateKey E 3:2-3:3 Duplicate key: 'c'\nduplicateKey E 4:0-4:1 Duplicate key: 'a'\n"},
      {"inside a sequence", "- x: 1\n  x: 2", "duplicateKey E 1:2-1:3 Duplicate key: 'x'\n"},
      {"case-sensitive, spellings differ", "a: 1\nA: 2\n~: 3\nnull: 4\ntrue: 5\nTrue: 6", ""},
      {"alias key is * and the name", "x: &k 1\n*k : 2\n'*k': 3\n*k : 4",
       "duplicateKey E 2:0-2:4 Duplicate key: '*k'\nduplicateKey E 3:0-3:2 Duplicate key: '*k'\n"},
      {"flow mapping", "{a: 1, b: 2, a: 3}", "duplicateKey E 0:13-0:14 Duplicate key: 'a'\n"},
      {"characters, not bytes, in columns", "\xC3\xA9\xC3\xA9: 1\n\xC3\xA9\xC3\xA9: 2",
       "duplicateKey E 1:0-1:2 Duplicate key: '\xC3\xA9\xC3\xA9'\n"},
      {"150 ASCII characters keep 100", key150 + ": 1\n" + key150 + ": 2",
       "duplicateKey E 1:0-1:150 Duplicate key: '" + std::string(100, 'k') + "...'\n"},
      {"60 three-byte characters keep all 60", euro60 + ": 1\n" + euro60 + ": 2",
       "duplicateKey E 1:0-1:60 Duplicate key: '" + euro60 + "...'\n"},
      {"multi-byte 100th character is kept whole", mixed + ": 1\n" + mixed + ": 2",
       "duplicateKey E 1:0-1:150 Duplicate key: '" + std::string(99, 'm') + "\xC3\xA9...'\n"},
      {"exactly 100 bytes are not shortened",
       std::string(100, 'z') + ": 1\n" + std::string(100, 'z') + ": 2",
       "duplicateKey E 1:0-1:100 Duplicate key: '" + std::string(100, 'z') + "'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.text), c.expected);
  }
}

TEST(DuplicateKeys, SeverityComesFromTheCaller) {
  EXPECT_EQ(check("a: 1\na: 2", 2), "duplicateKey W 1:0-1:1 Duplicate key: 'a'\n");
}

// Past 16 entries the check switches from a scan to a hash set; both must agree.
TEST(DuplicateKeys, LargeMappingsFindTheSameRepeats) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "k" + std::to_string(i) + ": 1\n";
  text += "k3: 2\n*k : 3\n'*k': 4\nk3: 5\n";
  EXPECT_EQ(check(text), "duplicateKey E 40:0-40:2 Duplicate key: 'k3'\n"
                         "duplicateKey E 42:0-42:4 Duplicate key: '*k'\n"
                         "duplicateKey E 43:0-43:2 Duplicate key: 'k3'\n");
}

// A key over several lines: the end column comes from its last line but stands on its first.
// Where that column lies left of the start the range would end before it begins; it is clamped
// to an empty range at the start.
TEST(DuplicateKeys, MultiLineKeyRangeNeverEndsBeforeItStarts) {
  EXPECT_EQ(check("?     abcdef\n  g\n: 1\n?     abcdef\n  g\n: 2"),
            "duplicateKey E 3:6-3:6 Duplicate key: 'abcdef g'\n");
  EXPECT_EQ(check("? \"a\n  bcdefgh\"\n: 1\n? \"a\n  bcdefgh\"\n: 2"),
            "duplicateKey E 3:2-3:2 Duplicate key: 'a bcdefgh'\n");
}

} // namespace
