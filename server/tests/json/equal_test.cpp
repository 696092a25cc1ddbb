// Strict equality: integers and floats apart, storage of integers irrelevant, containers deep.
#include "json/equal.hpp"
#include "json/parse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Case {
  std::string a;
  std::string b;
  bool equal;
};

TEST(Equal, Table) {
  const std::vector<Case> cases = {
      {"null", "null", true},
      {"null", "false", false},
      {"true", "true", true},
      {"true", "false", false},
      {"0", "false", false},
      {"\"1\"", "1", false},
      {"\"a\"", "\"a\"", true},
      {"\"a\"", "\"a \"", false},
      {R"("\u00e9")", "\"\xC3\xA9\"", true},   // escaped and raw: the same string
      {R"("e\u0301")", "\"\xC3\xA9\"", false}, // no normalisation
      // integers never equal floats, whatever the value
      {"1", "1.0", false},
      {"0", "-0", false},
      {"0", "-0.0", false},
      {"0", "0.0", false},
      {"-1", "-1.0", false},
      {"100", "1e2", false},
      {"18446744073709551616", "18446744073709551616", true}, // too wide: both floats
      // integers by value, floats by IEEE comparison
      {"1", "1", true},
      {"1", "2", false},
      {"-7", "-7", true},
      {"18446744073709551615", "18446744073709551615", true},
      {"18446744073709551615", "-1", false}, // same bits, different numbers
      {"9223372036854775808", "-9223372036854775808", false},
      {"1.0", "1.0", true},
      {"1.0", "1.00", true},
      {"1.0", "1e0", true},
      {"1.0", "1.5", false},
      {"-0", "0.0", true}, // both floats, and 0.0 == -0.0
      {"-0", "-0.0", true},
      {"0.1", "0.10000000000000001", true}, // the same double
      // arrays in order
      {"[]", "[]", true},
      {"[]", "{}", false},
      {"[1,2]", "[1,2]", true},
      {"[1,2]", "[2,1]", false},
      {"[1,2]", "[1,2,3]", false},
      {"[1]", "[1.0]", false},
      {"[[1,[2]]]", "[[1,[2]]]", true},
      {"[[1,[2]]]", "[[1,[2.0]]]", false},
      // objects by key set, whatever the written order
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
      {R"({"a":1})", R"({"a":1,"b":2})", false},
      {R"({"a":1,"b":2})", R"({"a":1,"c":2})", false},
      {R"({"a":{"x":[1,{"y":null}]}})", R"({"a":{"x":[1,{"y":null}]}})", true},
      {R"({"a":{"x":[1,{"y":null}]}})", R"({"a":{"x":[1,{"y":false}]}})", false},
      {R"({"a":{"x":[1,{"y":0}]}})", R"({"a":{"x":[1,{"y":-0}]}})", false},
      {R"({"a":[]})", R"({"a":{}})", false},
  };
  for (const auto& c : cases) {
    const auto a = json::parse(c.a);
    const auto b = json::parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(json::equal(*a, *b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(json::equal(*b, *a), c.equal) << c.b << " vs " << c.a;
  }
}

TEST(Equal, IntegerStorageDoesNotMatter) {
  // The parser stores "5" unsigned; code builds 5 signed. They are the same integer.
  const auto parsed = json::parse(R"({"n":5,"m":[0]})");
  ASSERT_TRUE(parsed);
  json::Value built = {{"n", 5}, {"m", {0}}};
  ASSERT_TRUE(built["n"].is_number_integer() && !built["n"].is_number_unsigned());
  EXPECT_TRUE(json::equal(*parsed, built));
  EXPECT_FALSE(json::equal(json::Value(-1), json::Value(UINT64_MAX)));
  EXPECT_TRUE(
      json::equal(json::Value(INT64_MAX), json::Value(static_cast<std::uint64_t>(INT64_MAX))));
}

TEST(Equal, NanEqualsNothing) {
  const json::Value nan(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(json::equal(nan, nan));
  EXPECT_FALSE(json::equal(json::Value::array({nan}), json::Value::array({nan})));
}

TEST(Equal, DeepValuesDoNotRecurse) {
  // 100,000 levels: a recursive comparison would run off the stack under the sanitizers.
  const std::size_t depth = 100'000;
  const std::string text = std::string(depth, '[') + "1" + std::string(depth, ']');
  const auto a = json::parse(text, depth);
  const auto b = json::parse(text, depth);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(json::equal(*a, *b));
  const auto c = json::parse(std::string(depth, '[') + "1.0" + std::string(depth, ']'), depth);
  ASSERT_TRUE(c);
  EXPECT_FALSE(json::equal(*a, *c));
}

} // namespace
