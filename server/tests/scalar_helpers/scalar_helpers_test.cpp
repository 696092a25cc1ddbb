// The acceptance tables of the scalar helpers, row for row, plus the limits of the number
// readers (signed 64-bit range, double overflow and underflow).
#include "scalar_helpers/scalar_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

using scalar_helpers::is_yaml11_bool;
using scalar_helpers::is_yaml11_non_string;
using scalar_helpers::is_yaml11_octal;
using scalar_helpers::parse_float;
using scalar_helpers::parse_integer;
using scalar_helpers::yaml11_bool_canonical;

// A decimal text too large for a double is read as infinity rather than refused, so "1e400" shares
// this value with ".inf". The integer reader differs: a text out of its range has no value.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One text and what parse_float must answer. An empty `expected`, written {}, means the text must
// be refused, which is not the same as reading it as 0.0.
struct FloatRow {
  std::string_view text;
  std::optional<double> expected;
};

// A leading "+" may be followed by a second sign ("+-1.5" is -1.5), but a leading "-" may not
// ("-+1.5" is refused), and "+" does not go with ".inf". Digits alone are no float: "42" is
// refused here and read by parse_integer, while "1e3" needs no period.
TEST(ParseFloat, AcceptanceTable) {
  const FloatRow rows[] = {
      {"1.5", 1.5},     {"+1.5", 1.5}, {"++1.5", 1.5}, {"+-1.5", -1.5}, {"-+1.5", {}},
      {"--1.5", {}},    {"-.5", -0.5}, {"5.", 5.0},    {"1e3", 1000.0}, {"1E3", 1000.0},
      {"1e400", kInf},  {"42", {}},    {".", {}},      {"1_000.5", {}}, {".inf", kInf},
      {"-.Inf", -kInf}, {"+.inf", {}}, {".NaN", kNaN}, {".nAn", {}},    {"", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const auto got = parse_float(row.text);
    // A mismatch must end the test here, because the values are dereferenced below. Past this line
    // both optionals hold a value or neither does, so testing `got` alone guards both.
    ASSERT_EQ(got.has_value(), row.expected.has_value());
    if (!got)
      continue;
    // NaN is unequal to itself, so an equality check would fail even on the right answer.
    if (std::isnan(*row.expected)) {
      EXPECT_TRUE(std::isnan(*got));
    } else {
      EXPECT_EQ(*got, *row.expected);
    }
  }
}

// The magnitude is judged from mantissa and exponent together. A zero mantissa stays 0.0 under a
// huge exponent, and the fewer than thirty leading zeros of the last row still leave "e400" far
// above the largest double, about 1.8e308, so it gives infinity.
TEST(ParseFloat, SpellingsSignsExponentsAndRange) {
  const FloatRow rows[] = {
      {".Inf", kInf},
      {".INF", kInf},
      {"-.inf", -kInf},
      {"-.INF", -kInf},
      {".NAN", kNaN},
      {".nan", kNaN},
      {"-.nan", {}},
      {"+.5", 0.5},
      {"1e+3", 1000.0},
      {"1e-3", 0.001},
      {"2.5E-1", 0.25},
      {"1e", {}},
      {"1e+", {}},
      {"e3", {}},
      {".e3", {}},
      {"1.5 ", {}},
      {" 1.5", {}},
      {"0x1p3", {}},
      {"1.5f", {}},
      {"-", {}},
      {"+", {}},
      {"inf", {}},
      {"nan", {}},
      {"1..5", {}},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"0.0e99999999999999999999", 0.0},
      {"1e99999999999999999999999", kInf},
      {"-1e-99999999999999999999", -0.0},
      {"0.000000000000000000000000001e400", kInf},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const auto got = parse_float(row.text);
    ASSERT_EQ(got.has_value(), row.expected.has_value());
    if (!got)
      continue;
    if (std::isnan(*row.expected)) {
      EXPECT_TRUE(std::isnan(*got));
    } else {
      EXPECT_EQ(*got, *row.expected);
      // -0.0 == 0.0 holds, so the line above would accept a lost sign in
      // "-1e-99999999999999999999"; only the sign bit shows it.
      EXPECT_EQ(std::signbit(*got), std::signbit(*row.expected));
    }
  }
}

// 5000 threes differ from one third by less than a double can show, so the answer must match 1.0 /
// 3.0 to a few units in the last place. A reader that kept only ten digits would fail.
TEST(ParseFloat, LongMantissaIsReadWhole) {
  const std::string digits = "0." + std::string(5000, '3');
  const auto got = parse_float(digits);
  ASSERT_TRUE(got.has_value());
  EXPECT_DOUBLE_EQ(*got, 1.0 / 3.0);
}

struct IntegerRow {
  std::string_view text;
  std::optional<std::int64_t> expected;
};

// A prefixed number may carry a sign on each side of the prefix, and two minuses cancel: "-0x-1F"
// is 31. Behind an outer "-" the rest must fit in 64 bits by itself, so "-9223372036854775808" is
// refused although the type can hold it.
TEST(ParseInteger, AcceptanceTable) {
  const IntegerRow rows[] = {
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"0", 0},
      {"-0", 0},
      {"007", {}},
      {"0o17", 15},
      {"-0o17", -15},
      {"0x1F", 31},
      {"+0xff", 255},
      {"0x-1F", -31},
      {"-0x-1F", 31},
      {"0o", {}},
      {"0o8", {}},
      {"0X1F", {}},
      {"1_000", {}},
      {"1.0", {}},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", {}},
      {"-9223372036854775808", {}},
      {"--1", {}},
      {"+", {}},
      {"", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    // Comparing the optionals checks presence and value at once without a dereference, so a failed
    // row does not stop the later ones.
    EXPECT_EQ(parse_integer(row.text), row.expected);
  }
}

// A sign after the prefix reaches the most negative value; a second "-" in front of it would
// negate that value into itself, so such a text has no integer.
TEST(ParseInteger, SignedRangeAfterPrefixHasNoOverflow) {
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  // The limit is 2^63, which is 0x8000000000000000 or octal 1 followed by 21 zeros. Without an
  // inner "-" it is one above `max` and refused.
  const IntegerRow rows[] = {
      {"0x-8000000000000000", min},
      {"-0x-8000000000000000", {}},
      {"+0x-8000000000000000", min},
      {"0x8000000000000000", {}},
      {"-0x8000000000000000", {}},
      {"0x7fffffffffffffff", max},
      {"-0x7FFFFFFFFFFFFFFF", -max},
      {"0x-8000000000000001", {}},
      {"0xffffffffffffffffffff", {}},
      {"0o-1000000000000000000000", min},
      {"-0o-1000000000000000000000", {}},
      {"0o777777777777777777777", max},
      {"0o1000000000000000000000", {}},
      {"99999999999999999999999999", {}},
      {"0x", {}},
      {"0x+", {}},
      {"0x-", {}},
      {"0x+-1", {}},
      {"0xg", {}},
      {"0o+7", 7},
      {"0b1", {}},
      {"0O7", {}},
      {"00", {}},
      {"-", {}},
      {"+-1", {}},
      {" 1", {}},
      {"1 ", {}},
      {"0x1F ", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    EXPECT_EQ(parse_integer(row.text), row.expected);
  }
}

// The sixteen are y and n in two cases each, and yes, no, on and off in three: lower, capitalized
// and upper. "true" is refused here, though is_yaml11_non_string accepts it.
TEST(IsYaml11Bool, AcceptsExactlySixteenTexts) {
  for (std::string_view yes : {"y", "Y", "n", "N", "yes", "Yes", "YES", "no", "No", "NO", "on",
                               "On", "ON", "off", "Off", "OFF"})
    EXPECT_TRUE(is_yaml11_bool(yes)) << yes;
  for (std::string_view no : {"true", "false", "True", "FALSE", "yEs", "oN", "nO", "oFF", "",
                              "yes ", " no", "ye", "of", "onn", "Ye"})
    EXPECT_FALSE(is_yaml11_bool(no)) << no;
}

// The whole text must be a 0 followed by at least one digit from 0 to 7, so "0" alone fails, as
// does a sign or separator.
TEST(IsYaml11Octal, AcceptanceTable) {
  for (std::string_view yes : {"0755", "00", "07", "0000777"})
    EXPECT_TRUE(is_yaml11_octal(yes)) << yes;
  for (std::string_view no : {"0", "08", "0o7", "-0755", "0_7", "755", "", "0x7", "+07", "07 "})
    EXPECT_FALSE(is_yaml11_octal(no)) << no;
}

// A text that is no boolean is not reported: "maybe" gives "false" just as "no" does, so a caller
// that must tell them apart needs is_yaml11_bool.
TEST(Yaml11BoolCanonical, AcceptanceTable) {
  for (std::string_view t : {"Y", "On", "YES", "y", "yes", "Yes", "on", "ON"})
    EXPECT_EQ(yaml11_bool_canonical(t), "true") << t;
  for (std::string_view f : {"n", "Off", "maybe", "N", "no", "No", "NO", "off", "OFF"})
    EXPECT_EQ(yaml11_bool_canonical(f), "false") << f;
}

// What a YAML 1.1 reader (any of them) takes for no string, from texts met in real files: a
// quoted value with one of these texts must keep its quotes.
TEST(IsYaml11NonString, EveryFormOfTheTypeRepository) {
  for (std::string_view yes :
       {// null and booleans
        "", "~", "null", "NULL", "y", "N", "yes", "No", "on", "OFF", "true", "False",
        // ints: octal, binary, hexadecimal, separators, sexagesimal, signs
        "0755", "007", "0b1010", "-0b1_0", "0x1F", "0x_ff", "0o17", "1_000", "1,000", "+12", "1:30",
        "22:22", "-1:02:03", "0:30", "190:20:30",
        // floats: separators, sexagesimal, leading and trailing periods, the special values
        "1.5", "1_000.5", ".5", "-.5", "1.", "1:30.5", "1.2.3", "1.5e+3", "1e3", ".inf", "-.Inf",
        ".NaN", "+.nan",
        // timestamps and dates
        "2018-12-28", "2001-1-2", "2018-12-28T19:21:20Z", "2001-12-14t21:59:43.10-05:00",
        "2001-12-14 21:59:43.10 -5", "2001-12-15 2:59:43.10", "2001-12-14T21:59:43 Z",
        // merge and value keys
        "<<", "="})
    EXPECT_TRUE(is_yaml11_non_string(yes)) << yes;
  // Near misses of the forms above: a prefix without digits ("0x"), nothing after the colon
  // ("1:"), a time without seconds ("2018-12-28T19:21"), a five-digit year.
  for (std::string_view no : {"hello",
                              "yes!",
                              "Yes please",
                              "nO",
                              "0x",
                              "0b",
                              "0bx",
                              "0xg",
                              "1:",
                              "1:3a",
                              ".",
                              "...",
                              "....",
                              "._",
                              "1e",
                              "1.5e",
                              "1a",
                              "12ab",
                              "v1.2",
                              "1-2",
                              "2018-12",
                              "2018-12-28x",
                              "2018-12-28T19:21",
                              "2018-12-28T19:21:20Q",
                              "20181-12-28",
                              "<<<",
                              "==",
                              ":9001",
                              "-x",
                              "a:b",
                              "+",
                              "-",
                              "_1"})
    EXPECT_FALSE(is_yaml11_non_string(no)) << no;
}

} // namespace
