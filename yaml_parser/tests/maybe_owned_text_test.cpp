// A text that is a view stays a view of its source; an owned one is copied deeply and moved by its
// pointer; making a text that is a view owned copies it once.
#include "yaml_parser/maybe_owned_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace yaml_parser {
namespace {

TEST(MaybeOwnedText, ViewsOwnedCopiedAndMoved) {
  const std::string source = "a text longer than any small string buffer";
  MaybeOwnedText viewed = MaybeOwnedText::of_view(source);
  EXPECT_TRUE(viewed.is_view());
  EXPECT_EQ(viewed.view().data(), source.data());

  MaybeOwnedText owned = MaybeOwnedText::owned(source);
  EXPECT_FALSE(owned.is_view());
  EXPECT_EQ(owned, source);
  const MaybeOwnedText copy = owned;
  EXPECT_EQ(copy, owned);
  EXPECT_NE(copy.view().data(), owned.view().data()); // deep

  const char* bytes = owned.view().data();
  MaybeOwnedText moved = std::move(owned);
  EXPECT_EQ(moved.view().data(), bytes); // the string itself moved, not its bytes
  EXPECT_TRUE(owned.empty());            // NOLINT: a moved-from text is empty
  moved = viewed;
  EXPECT_TRUE(moved.is_view());
  EXPECT_EQ(moved.view().data(), source.data());

  std::string& grown = viewed.make_owned();
  grown += '!';
  EXPECT_EQ(viewed, source + "!");
  EXPECT_EQ(source.back(), 'r'); // the source is untouched
  EXPECT_EQ(std::move(viewed).take_string(), source + "!");
  EXPECT_EQ(MaybeOwnedText::of_view("xy").view(), "xy");
  EXPECT_EQ(std::move(MaybeOwnedText::of_view("xy")).take_string(), "xy");
  EXPECT_TRUE(MaybeOwnedText().empty());
}

} // namespace
} // namespace yaml_parser
