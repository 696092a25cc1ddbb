/*
 * Checks a result type that holds either a value or an error, using a small error struct and a
 * function that returns one or the other. The tests build both sides, read them back, compare,
 * move and reassign them. Type-level promises are checked by static_assert, so breaking one stops
 * the build rather than failing a test.
 */
#include "yaml_parser/expected.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace {

using yaml_parser::Expected;
using yaml_parser::unexpected;

// The defaulted equality lets whole errors be compared in one EXPECT_EQ.
struct Failure {
  int code = 0;
  std::string text;
  friend bool operator==(const Failure&, const Failure&) = default;
};

// A key of 0 is still a success, holding an empty string; only negative keys fail, and the error
// carries the key.
Expected<std::string, Failure> lookup(int key) {
  // This must come before the cast below, which would turn -1 into a huge length.
  if (key < 0)
    return Failure{key, "negative"}; // cannot be taken for a string: no wrapper needed
  return std::string(static_cast<std::size_t>(key), 'x');
}

TEST(Expected, HoldsAValueOrAnError) {
  const auto ok = lookup(3);
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(static_cast<bool>(ok));
  EXPECT_EQ(ok.value(), "xxx");
  EXPECT_EQ(*ok, "xxx");
  EXPECT_EQ(ok->size(), 3U);
  EXPECT_EQ(ok.value_or("fallback"), "xxx");

  const auto failed = lookup(-2);
  ASSERT_FALSE(failed.has_value());
  EXPECT_FALSE(static_cast<bool>(failed));
  EXPECT_EQ(failed.error(), (Failure{-2, "negative"}));
  EXPECT_EQ(failed.value_or("fallback"), "fallback");
}

TEST(Expected, UnexpectedSaysWhichSideWhenTheErrorWouldConvertToTheValue) {
  // An int converts to long: plain 7 is a value, unexpected(7) an error.
  const Expected<long, int> value = 7;
  const Expected<long, int> error = unexpected(7);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 7L);
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(error.error(), 7);
  // Both sides hold 7, yet they differ: which side is held counts, not just the number.
  EXPECT_NE(value, error);
  EXPECT_EQ(value, 7L);
  EXPECT_EQ(error, unexpected(7));
  EXPECT_FALSE(value == unexpected(7));
  EXPECT_FALSE(error == 7L);
}

TEST(Expected, MovesMoveOnlyValuesAndErrorsOut) {
  Expected<std::unique_ptr<int>, std::unique_ptr<std::string>> value = std::make_unique<int>(4);
  // The std::move picks the rvalue accessor; a unique_ptr could not be copied out of an lvalue.
  std::unique_ptr<int> taken = std::move(value).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 4);

  Expected<std::unique_ptr<int>, std::unique_ptr<std::string>> error =
      unexpected(std::make_unique<std::string>("gone"));
  std::unique_ptr<std::string> reason = std::move(error).error();
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(*reason, "gone");

  // Copying follows the parts: move-only parts make a move-only result.
  static_assert(!std::is_copy_constructible_v<decltype(value)>);
  static_assert(std::is_nothrow_move_constructible_v<decltype(value)>);
  static_assert(std::is_copy_constructible_v<Expected<std::string, Failure>>);
}

TEST(Expected, DefaultHoldsAValueInitializedValue) {
  const Expected<int, Failure> zero;
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(*zero, 0);
  // The arguments after in_place reach the string constructor as count and character, giving three
  // y's.
  const Expected<std::string, Failure> built{std::in_place, 3U, 'y'};
  EXPECT_EQ(*built, "yyy");
}

TEST(Expected, AssignmentSwitchesSides) {
  // Starts as the value "x", so the two assignments cross from value to error and back.
  Expected<std::string, Failure> result = lookup(1);
  result = unexpected(Failure{1, "late"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text, "late");
  result = std::string("back");
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, "back");
}

TEST(Expected, AccessorsDoNotThrow) {
  Expected<std::string, Failure> result;
  static_assert(noexcept(result.has_value()));
  static_assert(noexcept(result.value()));
  // noexcept does not evaluate its operand, so asking for the error is fine here although a value
  // is held.
  static_assert(noexcept(result.error()));
  static_assert(noexcept(*result));
  static_assert(noexcept(result->size()));
  static_assert(std::is_same_v<decltype(std::move(result).value()), std::string&&>);
  static_assert(std::is_same_v<Expected<std::string, Failure>::value_type, std::string>);
  static_assert(std::is_same_v<Expected<std::string, Failure>::error_type, Failure>);
}

} // namespace
