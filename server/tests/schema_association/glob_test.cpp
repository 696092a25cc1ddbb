// File patterns against document paths: the table of the behaviours that matter ("*" stops at
// "/", "**/" consumes its "/", "***", the empty pattern), and the table-driven matcher compared
// with the plain backtracking definition on many generated patterns and paths.
#include "schema/association/glob.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace {

using schema::association::glob_matches_inner;

// The matcher's definition, tried run by run: exponential in the number of stars, so only for
// short inputs. A "**" followed by "/" takes the "/" with it.
bool backtracking(std::string_view pattern, std::string_view path) {
  if (pattern.empty()) {
    return path.empty();
  }
  if (pattern[0] != '*') {
    return !path.empty() && path[0] == pattern[0] &&
           backtracking(pattern.substr(1), path.substr(1));
  }
  if (pattern.size() > 1 && pattern[1] == '*') {
    std::string_view rest = pattern.substr(2);
    if (!rest.empty() && rest[0] == '/') {
      rest.remove_prefix(1);
    }
    for (std::size_t i = 0; i <= path.size(); ++i) {
      if (backtracking(rest, path.substr(i))) {
        return true;
      }
    }
    return false;
  }
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (backtracking(pattern.substr(1), path.substr(i))) {
      return true;
    }
    if (i < path.size() && path[i] == '/') {
      return false;
    }
  }
  return false;
}

struct Case {
  const char* pattern;
  const char* path;
  bool expected;
};

TEST(GlobMatchesInner, Table) {
  const Case cases[] = {
      {"**/*.yaml", "/p/a.yaml", true},
      {"**/*.yaml", "/a.yaml", true},
      {"**/*.yaml", "/p/a.yml", false},
      {"*.yaml", "/a.yaml", false}, // "*" cannot cross the leading "/"
      {"*.yaml", "a.yaml", true},
      {"/p/*.yaml", "/p/a.yaml", true},
      {"/p/*.yaml", "/p/q/a.yaml", false},
      {"/p/*.yaml", "/p/.yaml", true}, // a run may be empty
      {"/p/**", "/p/q/r/a.yaml", true},
      {"/p/**", "/p/", true},
      {"/p/**", "/p", false},
      {"**/a.yml", "/a.yml", true},
      {"**/a.yml", "/x/a.yml", true},
      {"**/a.yml", "/xa.yml", true}, // "**/" consumes its "/": the rest may start anywhere
      {"**/a.yml", "a.yml", true},
      {"**/a.yml", "/x/b.yml", false},
      {"/p/**/a.yml", "/p/a.yml", true},
      {"/p/**/a.yml", "/p/q/r/a.yml", true},
      {"/p/**/a.yml", "/pa.yml", false},
      {"/p/**/", "/p/anything", true}, // the empty rest matches at the end
      {"**", "", true},
      {"**", "/any/thing", true},
      {"*", "", true},
      {"*", "abc", true},
      {"*", "a/c", false},
      {"***/x", "/a/b/c/x", true}, // "***" is "**" then "*": the "/" stays literal
      {"***/x", "x", false},
      {"***x", "/a/bx", true},
      {"****/x", "x", true}, // "**" then "**/"
      {"", "", true},
      {"", "/", false},
      {"compose.yml", "/p/compose.yml", false}, // no leading star: the whole path
      {"**/compose.yml", "/p/compose.yml", true},
      {"/p/compose.yml", "/p/compose.yml", true},
      {"/P/a.yml", "/p/a.yml", false}, // case-sensitive
      {"/p/?.yml", "/p/a.yml", false}, // "?", "[" and "\" are literal
      {"/p/?.yml", "/p/?.yml", true},
      {"/p/[ab].yml", "/p/[ab].yml", true},
      {"/p/a\\*.yml", "/p/a\\x.yml", true},
      {"**/my%20file.yml", "/dir/my%20file.yml", true}, // escapes kept as written
      {"/a*b*c", "/abc", true},
      {"/a*b*c", "/aXbYc", true},
      {"/a*b*c", "/aXb/c", false},
      {"*/", "a/", true},
      {"/a/*", "/a/", true},
      {"/a/*", "/a/b/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.path);
    EXPECT_EQ(glob_matches_inner(c.pattern, c.path), c.expected);
    EXPECT_EQ(backtracking(c.pattern, c.path), c.expected); // the oracle agrees with the table
  }
}

// Patterns and paths from small alphabets, so that stars, slashes and literals collide often.
TEST(GlobMatchesInner, SameAnswersAsBacktracking) {
  std::mt19937 random(20261212);
  const std::string_view pattern_bytes = "ab/**.";
  const std::string_view path_bytes = "ab/.";
  auto make = [&](std::string_view alphabet, std::size_t max_length) {
    std::string text(random() % (max_length + 1), ' ');
    for (char& c : text) {
      c = alphabet[random() % alphabet.size()];
    }
    return text;
  };
  std::size_t matches = 0;
  for (int round = 0; round < 200000; ++round) {
    const std::string pattern = make(pattern_bytes, 9);
    const std::string path = make(path_bytes, 10);
    const bool expected = backtracking(pattern, path);
    matches += expected ? 1 : 0;
    if (glob_matches_inner(pattern, path) != expected) {
      ADD_FAILURE() << "pattern '" << pattern << "' path '" << path << "' expected " << expected;
      break;
    }
  }
  // The generator must produce both answers often, or the comparison proves little.
  EXPECT_GT(matches, 5000u);
  EXPECT_LT(matches, 195000u);
}

// Paths longer than the matcher's on-stack table, where a mismatch hides in the middle.
TEST(GlobMatchesInner, LongPaths) {
  const std::string dirs = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) {
      text += "/d" + std::to_string(i);
    }
    return text;
  }();
  EXPECT_TRUE(glob_matches_inner("**/a.yml", dirs + "/a.yml"));
  EXPECT_TRUE(glob_matches_inner("/d0/**/d150/**/a.yml", dirs + "/a.yml"));
  EXPECT_FALSE(glob_matches_inner("/d0/**/d999/**/a.yml", dirs + "/a.yml"));
  EXPECT_FALSE(glob_matches_inner("/d0/*/a.yml", dirs + "/a.yml"));
  EXPECT_EQ(glob_matches_inner("/d*/**/d1*9/*.yml", dirs + "/a.yml"),
            backtracking("/d*/**/d1*9/*.yml", dirs + "/a.yml"));
}

// Many stars and a path that almost matches: backtracking would try on the order of
// path^stars runs; the table does pattern x path steps.
TEST(GlobMatchesInner, ManyStarsStayFast) {
  std::string pattern;
  for (int i = 0; i < 60; ++i) {
    pattern += "*a";
  }
  pattern += "b";
  const std::string path(4000, 'a');
  EXPECT_FALSE(glob_matches_inner(pattern, path));
  EXPECT_TRUE(glob_matches_inner(pattern, path + "b"));

  std::string doubles;
  for (int i = 0; i < 60; ++i) {
    doubles += "**/a";
  }
  doubles += "b";
  std::string slashed;
  for (int i = 0; i < 2000; ++i) {
    slashed += "/a";
  }
  EXPECT_FALSE(glob_matches_inner(doubles, slashed));
  EXPECT_TRUE(glob_matches_inner(doubles, slashed + "b"));
}

} // namespace
