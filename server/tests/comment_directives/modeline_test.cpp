// The modeline readers: only the first ten lines, each trimmed; "$schema=" takes the first
// non-empty value, "$tags=" the first such line whatever it holds, "$yamlVersion=" the first
// line with exactly 1.1 or 1.2.
#include "comment_directives/modeline.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using comment_directives::extract_custom_tags;
using comment_directives::extract_schema_url;
using comment_directives::extract_yaml_version;

// Each line ends with a newline, so text appended to the result starts on line count + 1: after 9
// lines it lands on the tenth, the last one read, and after 10 on the eleventh.
std::string lines_before(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "a" + std::to_string(i) + ": 1\n";
  return text;
}

struct UrlCase {
  const char* name;
  // An owning string, because some rows join lines_before() with a literal at run time.
  std::string text;
  std::optional<std::string> expected;
};

// Where a row holds two modelines, the expected value tells which one was taken, or with nullopt
// that both were refused: the exact-prefix row puts a missing space after the hash and one after
// the colon into the same text. A value of three spaces is empty once trimmed, so the search goes
// on to second.json.
TEST(ExtractSchemaUrl, Table) {
  const UrlCase cases[] = {
      {"first line", "# yaml-language-server: $schema=https://x/s.json\na: 1", "https://x/s.json"},
      {"value trimmed, line trimmed",
       "  \t# yaml-language-server: $schema=  https://x/s.json \t\r\n", "https://x/s.json"},
      {"CRLF dropped", "# yaml-language-server: $schema=a.json\r\nb: 1", "a.json"},
      {"empty value passed over",
       "# yaml-language-server: $schema=   \n"
       "# yaml-language-server: $schema=second.json",
       "second.json"},
      {"first non-empty wins",
       "# yaml-language-server: $schema=one\n"
       "# yaml-language-server: $schema=two",
       "one"},
      {"tenth line counts", lines_before(9) + "# yaml-language-server: $schema=ten", "ten"},
      {"eleventh line does not", lines_before(10) + "# yaml-language-server: $schema=eleven",
       std::nullopt},
      {"prefix must be exact", "#yaml-language-server: $schema=x\n# yaml-language-server:$schema=y",
       std::nullopt},
      {"not at line start after trimming", "a: 1 # yaml-language-server: $schema=x", std::nullopt},
      {"a lone CR does not end a line", "x: 1\r# yaml-language-server: $schema=s", std::nullopt},
      {"Unicode white space trimmed", "\xC2\xA0# yaml-language-server: $schema=u\xE3\x80\x80", "u"},
      {"value keeps inner spaces", "# yaml-language-server: $schema=a b", "a b"},
      {"empty text", "", std::nullopt},
      {"value none is a value", "# yaml-language-server: $schema=none", "none"},
  };
  for (const auto& c : cases) {
    // Puts the row's name into the failure message; EXPECT_EQ does not stop the loop, so one run
    // reports every failing row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract_schema_url(c.text), c.expected);
  }
}

struct TagsCase {
  const char* name;
  std::string text;
  // An empty list stands both for a text without a tags line and for a tags line that names no
  // tag.
  std::vector<std::string_view> expected;
};

// The first row's value splits at its commas into "!ref scalar", a blank, "!env" and an empty
// piece after the last comma, of which two remain. Trimming touches only the ends of a piece, so
// "!a  mapping" keeps both inner spaces.
TEST(ExtractCustomTags, Table) {
  const TagsCase cases[] = {
      {"split, trimmed, empties dropped",
       "# yaml-language-server: $tags= !ref scalar , ,!env,\n",
       {"!ref scalar", "!env"}},
      {"first line decides even when empty",
       "# yaml-language-server: $tags=\n# yaml-language-server: $tags=!a",
       {}},
      {"no such line", "a: 1\n# other comment", {}},
      {"tenth line counts", lines_before(9) + "# yaml-language-server: $tags=!t", {"!t"}},
      {"eleventh line does not", lines_before(10) + "# yaml-language-server: $tags=!t", {}},
      {"CRLF", "# yaml-language-server: $tags=!a,!b\r\n", {"!a", "!b"}},
      {"inner spaces kept", "# yaml-language-server: $tags=!a  mapping", {"!a  mapping"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract_custom_tags(c.text), c.expected);
  }
}

struct VersionCase {
  const char* name;
  std::string text;
  std::optional<std::string_view> expected;
};

// A line with another value does not end the search: 1.3 and the empty value are skipped and the
// third line gives 1.1. The whole trimmed value has to match, so v1.1 does not count as 1.1.
TEST(ExtractYamlVersion, Table) {
  const VersionCase cases[] = {
      {"1.1", "# yaml-language-server: $yamlVersion=1.1\n", "1.1"},
      {"1.2 trimmed", "  # yaml-language-server: $yamlVersion= 1.2 \r\n", "1.2"},
      {"other values passed over",
       "# yaml-language-server: $yamlVersion=1.3\n"
       "# yaml-language-server: $yamlVersion=\n"
       "# yaml-language-server: $yamlVersion=1.1",
       "1.1"},
      {"first qualifying wins",
       "# yaml-language-server: $yamlVersion=1.2\n"
       "# yaml-language-server: $yamlVersion=1.1",
       "1.2"},
      {"no qualifying line", "# yaml-language-server: $yamlVersion=v1.1", std::nullopt},
      {"eleventh line does not count",
       lines_before(10) + "# yaml-language-server: $yamlVersion=1.1", std::nullopt},
      {"empty text", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract_yaml_version(c.text), c.expected);
  }
}

} // namespace
