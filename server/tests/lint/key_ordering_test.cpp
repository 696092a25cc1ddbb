// Key order: byte order against the running maximum of each mapping; null, alias and collection
// keys take no part; values are examined, keys are not searched inside.
#include "lint/key_ordering.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lint_check.hpp"

namespace {

// The check takes no severity, so every diagnostic here is expected as a warning.
std::string check(std::string_view text) {
  return lint_test::run_per_document(text, [&](const auto& root, auto& out, const auto& index) {
    lint::key_ordering::check_yaml_ordering(root, out, 0, index);
  });
}

// The closing newline lets rows with several findings simply join the results.
std::string out_of_order(const std::string& range, const std::string& key) {
  return "mapKeyOrder W " + range + " Key '" + key + "' is out of alphabetical order\n";
}

struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(KeyOrdering, Table) {
  const std::string long_key(150, 'b');
  // In the first row the maximum runs b, b, c, c, so both 'a' keys fall below it. Comparison is by
  // byte: 'B' (0x42) precedes 'a' (0x61), and the lead byte 0xC3 follows 'z' (0x7A). A skipped key
  // leaves the maximum alone, so 'a' after '~' is still measured against 'b'. The alias row would
  // report '*x' if it took part, since '*' (0x2A) sorts before 'b'.
  const Case cases[] = {
      {"every key below the running maximum", "b: 1\na: 2\nc: 3\na: 4",
       out_of_order("1:0-1:1", "a") + out_of_order("3:0-3:1", "a")},
      {"upper case sorts first", "B: 1\na: 2", ""},
      {"upper case after lower case", "a: 1\nB: 2", out_of_order("1:0-1:1", "B")},
      {"null key skipped", "b: 1\n~: 2\na: 3", out_of_order("2:0-2:1", "a")},
      {"empty null key skipped", "b: 1\n: 2\na: 3", out_of_order("2:0-2:1", "a")},
      {"quoted null is a text", "'null': 1\na: 2", out_of_order("1:0-1:1", "a")},
      {"nested mapping", "x:\n  b: 1\n  a: 2", out_of_order("2:2-2:3", "a")},
      {"collection keys not searched", "b: 1\n? {z: 1, a: 2}\n: 3", ""},
      {"alias keys take no part", "b: &x 1\n*x : 2\nc: 3", ""},
      {"equal keys are not reported", "a: 1\na: 2", ""},
      {"a prefix sorts first", "ab: 1\na: 2", out_of_order("1:0-1:1", "a")},
      {"non-ASCII after ASCII", "\xC3\xA9\xC3\xA9: 1\nz: 2", out_of_order("1:0-1:1", "z")},
      {"non-ASCII key positions in characters", "z: 1\n\xC3\xA9: 2\nb: 3\n",
       out_of_order("2:0-2:1", "b")},
      {"quoted key range covers the quotes", "b: 1\n'a': 2", out_of_order("1:0-1:3", "a")},
      {"inside sequences", "- b: 1\n  a: 2", out_of_order("1:2-1:3", "a")},
      {"keys are never shortened", "c: 1\n" + long_key + ": 2",
       out_of_order("1:0-1:150", long_key)},
      {"single key", "a: 1", ""},
  };
  for (const auto& c : cases) {
    // The row name is attached to a failure, and EXPECT_EQ lets the remaining rows run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.text), c.expected);
  }
}

} // namespace
