// The printer laid out alone: the fit test, hard lines forcing groups to break, indentation and
// byte widths; and the arena the docs live in.
#include "pretty_printer/ir.hpp"
#include "pretty_printer/printer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pretty_printer {
namespace {

/// One arena per test; the builders are its own, so that cases read as the tree they build.
class Printer : public ::testing::Test {
protected:
  DocArena arena;
  Doc text(std::string_view s) { return arena.text(s); }
  static Doc hard_line() { return DocArena::hard_line(); }
  static Doc line() { return DocArena::line(); }
  template <class... Docs> Doc cat(Docs... docs) { return arena.concat({Doc(docs)...}); }
  Doc a_line_b() { return arena.group(cat(text("a"), line(), text("b"))); }
};

std::string print(Doc doc, std::size_t width, std::size_t indent = 2, bool tabs = false) {
  return printer::format(doc, PrinterOptions{width, indent, tabs});
}

TEST_F(Printer, GroupIsFlatExactlyWhenItsWidthFitsTheRoom) {
  EXPECT_EQ(print(a_line_b(), 3), "a b");
  EXPECT_EQ(print(a_line_b(), 2), "a\nb");
}

TEST_F(Printer, TextBeforeTheGroupCountsThroughTheColumn) {
  auto doc = [&] {
    return cat(text("key: "), arena.group(cat(text("{"), line(), text("x"), line(), text("}"))));
  };
  EXPECT_EQ(print(doc(), 10), "key: { x }");
  EXPECT_EQ(print(doc(), 9), "key: {\nx\n}");
}

TEST_F(Printer, HardLineAnywhereInsideBreaksTheGroup) {
  Doc nested = arena.group(cat(text("x"), arena.group(cat(text("y"), hard_line()))));
  Doc doc = arena.group(cat(text("a"), line(), std::move(nested), line(), text("b")));
  EXPECT_EQ(print(doc, 80), "a\nxy\n\nb");
}

TEST_F(Printer, WhatFollowsTheGroupIsNotMeasured) {
  Doc doc = cat(a_line_b(), text("  # a trailing comment"));
  EXPECT_EQ(print(doc, 3), "a b  # a trailing comment");
}

TEST_F(Printer, IndentationAffectsLineBreaksInside) {
  Doc doc = cat(text("a"), arena.indent(cat(hard_line(), text("b"))));
  EXPECT_EQ(print(doc, 80, 4), "a\n    b");
  Doc tabs = arena.indent(arena.indent(cat(text("a"), hard_line(), text("b"))));
  EXPECT_EQ(print(tabs, 80, 4, true), "a\n\t\tb");
  // The column after two tabs is 2: "b" plus a flat group of width 3 fits width 6 exactly.
  auto col = [&] {
    return arena.indent(
        arena.indent(cat(hard_line(), text("b"), arena.group(cat(text("c"), line(), text("d"))))));
  };
  EXPECT_EQ(print(col(), 6, 4, true), "\n\t\tbc d");
  EXPECT_EQ(print(col(), 5, 4, true), "\n\t\tbc\n\t\td");
}

TEST_F(Printer, WidthsCountBytes) {
  // "é" is two bytes: "é b" is four bytes wide.
  Doc doc = arena.group(cat(text("\xC3\xA9"), line(), text("b")));
  EXPECT_EQ(print(doc, 4), "\xC3\xA9 b");
  EXPECT_EQ(print(doc, 3), "\xC3\xA9\nb");
}

TEST_F(Printer, TrailingSpacesStayAndNoFinalLineBreakIsAdded) {
  EXPECT_EQ(print(cat(text("a "), hard_line()), 80), "a \n");
}

TEST_F(Printer, SoftLineIsNothingFlatAndABreakBroken) {
  auto doc = [&] {
    return arena.group(cat(text("["), arena.indent(cat(arena.soft_line(), text("x"))),
                           arena.soft_line(), text("]")));
  };
  EXPECT_EQ(print(doc(), 3), "[x]");
  EXPECT_EQ(print(doc(), 2), "[\n  x\n]");
}

TEST_F(Printer, JoinPutsTheSeparatorOnlyBetween) {
  EXPECT_EQ(print(arena.join(text(", "), {}), 80), "");
  EXPECT_EQ(print(cat(), 80), "");
  EXPECT_EQ(print(Doc(), 80), "");
  const std::vector<Doc> one{text("a")};
  EXPECT_EQ(print(arena.join(text(", "), one), 80), "a");
  const std::vector<Doc> three{text("a"), text("b"), text("c")};
  EXPECT_EQ(print(arena.join(text(", "), three), 80), "a, b, c");
}

TEST_F(Printer, GroupPastTheWidthGetsNoRoom) {
  Doc empty_texts = cat(text("abcdef"), arena.group(cat(text(""), text(""))));
  EXPECT_EQ(print(empty_texts, 3), "abcdef");
  Doc with_line = cat(text("abcdef"), arena.group(cat(text(""), line())));
  EXPECT_EQ(print(with_line, 3), "abcdef\n");
}

TEST_F(Printer, ASharedSubtreePrintsAtEachPlaceWithThatPlacesLevelAndMode) {
  const Doc shared = arena.group(cat(text("x"), line(), text("y")));
  Doc doc = cat(shared, arena.indent(cat(hard_line(), shared, line(), text("#"))));
  EXPECT_EQ(print(doc, 80), "x y\n  x y\n  #");
  EXPECT_EQ(print(doc, 2), "x\ny\n  x\n  y\n  #");
  Doc alt = arena.group(
      cat(text("a"), arena.indent(cat(line(), text("b"))), arena.flat_alt(text("x"), hard_line())));
  EXPECT_EQ(print(alt, 80), "a bx");
  EXPECT_EQ(print(alt, 2), "a\n  b\n");
}

TEST_F(Printer, DeepNestingUsesNoCallStackWhilePrinting) {
  Doc doc = text("x");
  for (int i = 0; i < 20000; ++i)
    doc = arena.indent(cat(doc));
  EXPECT_EQ(print(doc, 80), "x");
  EXPECT_EQ(print(arena.group(doc), 0), "x");
}

// What the arena hands out: texts that copy or refer, a text that grows, and memory that is
// kept across `clear`.
TEST_F(Printer, ArenaTextsCopyReferOrGrow) {
  std::string source = "key: value";
  const Doc copied = text(source);
  const Doc viewed = arena.view(std::string_view(source).substr(0, 3));
  source[0] = 'K';
  EXPECT_EQ(print(copied, 80), "key: value");
  EXPECT_EQ(print(viewed, 80), "Key");
  EXPECT_EQ(viewed.text().data(), source.data());

  // The latest text grows in place; an earlier one is copied, and stays as it was.
  const Doc a = text("ab");
  const Doc abc = arena.append_text(a, "c");
  EXPECT_EQ(abc.text(), "abc");
  EXPECT_EQ(abc.text().data(), a.text().data());
  const Doc other = text("zz");
  const Doc ab_d = arena.append_text(a, "d");
  EXPECT_EQ(ab_d.text(), "abd");
  EXPECT_EQ(abc.text(), "abc");
  EXPECT_EQ(other.text(), "zz");
  // A text longer than a whole block still fits.
  const std::string big(1 << 20, 'q');
  EXPECT_EQ(print(arena.append_text(text("p"), big), 80), "p" + big);
  EXPECT_EQ(print(arena.append_text(viewed, "!"), 80), "Key!");
}

TEST_F(Printer, ArenaKeepsItsMemoryAcrossClear) {
  for (int i = 0; i < 10000; ++i)
    arena.group(cat(text("some text"), line(), text("more")));
  const std::size_t held = arena.capacity();
  EXPECT_GT(held, 0u);
  for (int round = 0; round < 3; ++round) {
    arena.clear();
    Doc last;
    for (int i = 0; i < 10000; ++i)
      last = arena.group(cat(text("some text"), line(), text("more")));
    EXPECT_EQ(print(last, 80), "some text more");
    EXPECT_EQ(arena.capacity(), held);
  }
}

} // namespace
} // namespace pretty_printer
