// JSON Pointer lookup: escapes, array indices, and every way a pointer can name nothing.
#include "json/dump.hpp"
#include "json/parse.hpp"
#include "json/pointer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The RFC's example document plus members that catch escaping and index mistakes.
constexpr std::string_view document = R"({
  "foo": ["bar", "baz"],
  "": 0,
  "a/b": 1,
  "c%d": 2,
  "e^f": 3,
  "g|h": 4,
  "i\\j": 5,
  "k\"l": 6,
  " ": 7,
  "m~n": 8,
  "~1": 9,
  "definitions": {"a/b": "slash", "a%20b": "percent", "x": {"y": [10, [11, 12]]}},
  "long": [0,1,2,3,4,5,6,7,8,9,10,11],
  "leaf": "text"
})";

struct Case {
  std::string pointer;
  std::string expected; // compact JSON of the target, or "none"
};

std::string check_pointer(const json::Value& root, std::string_view pointer) {
  const json::Value* target = json::find_pointer(root, pointer);
  return target == nullptr ? "none" : json::dump(*target);
}

TEST(Pointer, Table) {
  const auto root = json::parse(document);
  ASSERT_TRUE(root) << root.error().message;
  const std::vector<Case> cases = {
      {"/foo", R"(["bar","baz"])"},
      {"/foo/0", R"("bar")"},
      {"/foo/1", R"("baz")"},
      {"/", "0"}, // the empty key, not the whole document
      {"/a~1b", "1"},
      {"/c%d", "2"},
      {"/e^f", "3"},
      {"/g|h", "4"},
      {"/i\\j", "5"},
      {"/k\"l", "6"},
      {"/ ", "7"},
      {"/m~0n", "8"},
      {"/~01", "9"}, // "~0" first gives "~", then "1": the key "~1", not "/"
      {"/definitions/a~1b", R"("slash")"},
      {"/definitions/a%20b", R"("percent")"}, // no percent-decoding
      {"/definitions/x/y/1/0", "11"},
      {"/long/10", "10"},
      {"/long/11", "11"},
      // names nothing
      {"foo", "none"},   // does not start with "/"
      {"#/foo", "none"}, // the fragment's "#" is the caller's business
      {"/foo/2", "none"},
      {"/foo/-", "none"},
      {"/foo/01", "none"},
      {"/foo/00", "none"},
      {"/foo/+1", "none"},
      {"/foo/-1", "none"},
      {"/foo/1 ", "none"},
      {"/foo/", "none"}, // empty token on an array
      {"/foo/0x1", "none"},
      {"/foo/99999999999999999999999999", "none"}, // beyond size_t
      {"/long/012", "none"},
      {"/a/b", "none"}, // unescaped slash splits the key
      {"/a~2b", "none"},
      {"/m~", "none"},
      {"/~", "none"},
      {"/leaf/0", "none"}, // below a scalar
      {"/leaf/", "none"},
      {"/missing", "none"},
      {"/definitions/x/y/1/2", "none"},
      {"//", "none"}, // the empty key holds 0, which has no members
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_pointer(*root, c.pointer), c.expected) << "pointer " << c.pointer;
  }
}

TEST(Pointer, EmptyPointerIsTheWholeDocument) {
  const auto root = json::parse(document);
  ASSERT_TRUE(root);
  EXPECT_EQ(json::find_pointer(*root, ""), &*root);
  const json::Value scalar = 5;
  EXPECT_EQ(json::find_pointer(scalar, ""), &scalar);
  EXPECT_EQ(json::find_pointer(scalar, "/0"), nullptr);
}

TEST(Pointer, PointsIntoTheDocument) {
  const auto root = json::parse(document);
  ASSERT_TRUE(root);
  EXPECT_EQ(json::find_pointer(*root, "/definitions/x/y/0"), &(*root)["definitions"]["x"]["y"][0]);
}

TEST(Pointer, ArrayIndexBeyondTheSizeOnAHugeIndex) {
  // 2^64 would wrap to 0 with unchecked arithmetic.
  const auto root = json::parse("[\"first\"]");
  ASSERT_TRUE(root);
  EXPECT_EQ(json::find_pointer(*root, "/18446744073709551616"), nullptr);
  EXPECT_EQ(json::find_pointer(*root, "/18446744073709551615"), nullptr);
}

} // namespace
