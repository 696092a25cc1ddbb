// Dumping: compact and pretty forms, number forms, and strings that are not UTF-8.
#include "json/dump.hpp"
#include "json/equal.hpp"
#include "json/parse.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

struct Case {
  std::string text;
  std::string compact;
};

TEST(Dump, CompactTable) {
  const std::vector<Case> cases = {
      {R"({ "b" : [1, 2.5, "x"], "a" : null })", R"({"a":null,"b":[1,2.5,"x"]})"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[1.0, -0, 0.1, 1e300, 1.5e-7, 100, -3]", "[1.0,-0.0,0.1,1e+300,1.5e-07,100,-3]"},
      {"18446744073709551615", "18446744073709551615"},
      {R"("tab\tquote\" slash\/ back\\ nl\n \u0001 é \u2028")",
       "\"tab\\tquote\\\" slash/ back\\\\ nl\\n \\u0001 \xC3\xA9 \xE2\x80\xA8\""},
  };
  for (const auto& c : cases) {
    const auto parsed = json::parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(json::dump(*parsed), c.compact) << c.text;
  }
}

TEST(Dump, Pretty) {
  const auto parsed = json::parse(R"({"b":[1,{"c":true}],"a":{},"d":[],"e":"x"})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(json::dump_pretty(*parsed), R"({
  "a": {},
  "b": [
    1,
    {
      "c": true
    }
  ],
  "d": [],
  "e": "x"
})");
  EXPECT_EQ(json::dump_pretty(json::Value("s")), "\"s\"");
}

TEST(Dump, IllFormedUtf8IsReplacedNotThrown) {
  struct Bytes {
    std::string raw;
    std::string written;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<Bytes> cases = {
      {std::string("a\xFF") + "b", "\"a" + fffd + "b\""},
      {"\x80", "\"" + fffd + "\""},
      {"\xC3", "\"" + fffd + "\""}, // truncated at the end
      {std::string("\xC3") + "a",
       "\"" + fffd + "a\""}, // truncated before an ASCII character: keep it
      {std::string("\xE2\x82") + "x\xE2\x82\xAC", "\"" + fffd + "x\xE2\x82\xAC\""},
      {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\""}, // encoded surrogate
      {"ok \xC3\xA9", "\"ok \xC3\xA9\""},
  };
  for (const auto& c : cases) {
    const json::Value value = c.raw;
    std::string compact;
    ASSERT_NO_THROW(compact = json::dump(value)) << testing::PrintToString(c.raw);
    EXPECT_EQ(compact, c.written) << testing::PrintToString(c.raw);
    // the output always reads back
    EXPECT_TRUE(json::parse(compact).has_value()) << testing::PrintToString(compact);
    // and inside containers and keys too
    const json::Value nested = {{c.raw, json::Value::array({value})}};
    std::string pretty;
    ASSERT_NO_THROW(pretty = json::dump_pretty(nested));
    EXPECT_TRUE(json::parse(pretty).has_value()) << testing::PrintToString(pretty);
  }
}

TEST(Dump, NonFiniteFloatsAreNull) {
  EXPECT_EQ(json::dump(json::Value(std::numeric_limits<double>::infinity())), "null");
  EXPECT_EQ(json::dump(json::Value(std::numeric_limits<double>::quiet_NaN())), "null");
}

TEST(Dump, CompactTextReadsBackAsAnEqualValue) {
  const auto parsed =
      json::parse(R"({"n":[0,-0,1,1.0,-1,0.1,2.5e-300,18446744073709551615,-9223372036854775808],
                     "s":"\u0000\u001f\ud83d\ude00","o":{"":{}}})");
  ASSERT_TRUE(parsed);
  for (const auto& text : {json::dump(*parsed), json::dump_pretty(*parsed)}) {
    const auto again = json::parse(text);
    ASSERT_TRUE(again) << text;
    EXPECT_TRUE(json::equal(*parsed, *again)) << text;
    EXPECT_EQ(json::dump(*again), json::dump(*parsed));
  }
}

} // namespace
