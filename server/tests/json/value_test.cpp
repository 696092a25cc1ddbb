// Number kinds as the written form decides them, and the count / float readers built on them.
#include "json/parse.hpp"
#include "json/value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using json::NumberKind;

struct KindCase {
  std::string text;
  std::optional<NumberKind> kind;
  std::optional<std::uint64_t> count;
  std::optional<double> as_double;
};

TEST(NumberKind, FollowsTheWrittenForm) {
  constexpr auto non_negative = NumberKind::NonNegativeInteger;
  constexpr auto negative = NumberKind::NegativeInteger;
  constexpr auto flt = NumberKind::Float;
  const std::vector<KindCase> cases = {
      {"0", non_negative, 0, 0.0},
      {"3", non_negative, 3, 3.0},
      {"18446744073709551615", non_negative, UINT64_MAX, 18446744073709551615.0},
      // one past 2^64 - 1 no longer fits: a float
      {"18446744073709551616", flt, std::nullopt, 18446744073709551616.0},
      {"-1", negative, std::nullopt, -1.0},
      {"-9223372036854775808", negative, std::nullopt, -9223372036854775808.0},
      {"-9223372036854775809", flt, std::nullopt, -9223372036854775809.0},
      // "-0" is a float, never the integer 0 (counts refuse it)
      {"-0", flt, std::nullopt, -0.0},
      {"5.0", flt, std::nullopt, 5.0},
      {"1e2", flt, std::nullopt, 100.0},
      {"1E+2", flt, std::nullopt, 100.0},
      {"-0.0", flt, std::nullopt, -0.0},
      {"0.5", flt, std::nullopt, 0.5},
      {"1e-400", flt, std::nullopt, 0.0}, // below the smallest double: zero
      {"\"5\"", std::nullopt, std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt, std::nullopt},
      {"[1]", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = json::parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(json::number_kind(*parsed), c.kind) << c.text;
    EXPECT_EQ(json::as_count(*parsed), c.count) << c.text;
    EXPECT_EQ(json::as_double(*parsed), c.as_double) << c.text;
  }
}

TEST(NumberKind, MinusZeroKeepsItsSign) {
  const auto parsed = json::parse("-0");
  ASSERT_TRUE(parsed.has_value());
  ASSERT_TRUE(parsed->is_number_float());
  EXPECT_TRUE(std::signbit(parsed->get<double>()));
}

TEST(NumberKind, ValuesBuiltInCodeGoBySign) {
  // Code stores positive numbers in the signed slot; they are still non-negative integers.
  EXPECT_EQ(json::number_kind(json::Value(5)), NumberKind::NonNegativeInteger);
  EXPECT_EQ(json::as_count(json::Value(5)), 5u);
  EXPECT_EQ(json::number_kind(json::Value(-5)), NumberKind::NegativeInteger);
  EXPECT_EQ(json::as_count(json::Value(-5)), std::nullopt);
  EXPECT_EQ(json::number_kind(json::Value(5u)), NumberKind::NonNegativeInteger);
  EXPECT_EQ(json::number_kind(json::Value(5.0)), NumberKind::Float);
}

TEST(NumberKind, WideIntegersRoundToNearestDouble) {
  // 2^53 + 1 is not a double; the nearest one is 2^53.
  EXPECT_EQ(json::as_double(*json::parse("9007199254740993")), 9007199254740992.0);
  EXPECT_EQ(json::as_double(*json::parse("-9007199254740993")), -9007199254740992.0);
}

} // namespace
