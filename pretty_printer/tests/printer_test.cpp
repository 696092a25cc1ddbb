// The printer laid out alone: the fit test, hard lines forcing groups to break, indentation and
// byte widths.
#include "pretty_printer/ir.hpp"
#include "pretty_printer/printer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pretty_printer {
namespace {

using ir::cat;
using ir::hard_line;
using ir::line;
using ir::text;

std::string print(const Doc& doc, std::size_t width, std::size_t indent = 2, bool tabs = false) {
  return printer::format(doc, PrinterOptions{width, indent, tabs});
}

Doc a_line_b() { return ir::group(cat(text("a"), line(), text("b"))); }

TEST(Printer, GroupIsFlatExactlyWhenItsWidthFitsTheRoom) {
  EXPECT_EQ(print(a_line_b(), 3), "a b");
  EXPECT_EQ(print(a_line_b(), 2), "a\nb");
}

TEST(Printer, TextBeforeTheGroupCountsThroughTheColumn) {
  auto doc = [] {
    return cat(text("key: "), ir::group(cat(text("{"), line(), text("x"), line(), text("}"))));
  };
  EXPECT_EQ(print(doc(), 10), "key: { x }");
  EXPECT_EQ(print(doc(), 9), "key: {\nx\n}");
}

TEST(Printer, HardLineAnywhereInsideBreaksTheGroup) {
  Doc nested = ir::group(cat(text("x"), ir::group(cat(text("y"), hard_line()))));
  Doc doc = ir::group(cat(text("a"), line(), std::move(nested), line(), text("b")));
  EXPECT_EQ(print(doc, 80), "a\nxy\n\nb");
}

TEST(Printer, WhatFollowsTheGroupIsNotMeasured) {
  Doc doc = cat(a_line_b(), text("  # a trailing comment"));
  EXPECT_EQ(print(doc, 3), "a b  # a trailing comment");
}

TEST(Printer, IndentationAffectsLineBreaksInside) {
  Doc doc = cat(text("a"), ir::indent(cat(hard_line(), text("b"))));
  EXPECT_EQ(print(doc, 80, 4), "a\n    b");
  Doc tabs = ir::indent(ir::indent(cat(text("a"), hard_line(), text("b"))));
  EXPECT_EQ(print(tabs, 80, 4, true), "a\n\t\tb");
  // The column after two tabs is 2: "b" plus a flat group of width 3 fits width 6 exactly.
  auto col = [] {
    return ir::indent(
        ir::indent(cat(hard_line(), text("b"), ir::group(cat(text("c"), line(), text("d"))))));
  };
  EXPECT_EQ(print(col(), 6, 4, true), "\n\t\tbc d");
  EXPECT_EQ(print(col(), 5, 4, true), "\n\t\tbc\n\t\td");
}

TEST(Printer, WidthsCountBytes) {
  // "é" is two bytes: "é b" is four bytes wide.
  Doc doc = ir::group(cat(text("\xC3\xA9"), line(), text("b")));
  EXPECT_EQ(print(doc, 4), "\xC3\xA9 b");
  EXPECT_EQ(print(doc, 3), "\xC3\xA9\nb");
}

TEST(Printer, TrailingSpacesStayAndNoFinalLineBreakIsAdded) {
  EXPECT_EQ(print(cat(text("a "), hard_line()), 80), "a \n");
}

TEST(Printer, SoftLineIsNothingFlatAndABreakBroken) {
  auto doc = [] {
    return ir::group(
        cat(text("["), ir::indent(cat(ir::soft_line(), text("x"))), ir::soft_line(), text("]")));
  };
  EXPECT_EQ(print(doc(), 3), "[x]");
  EXPECT_EQ(print(doc(), 2), "[\n  x\n]");
}

TEST(Printer, JoinPutsTheSeparatorOnlyBetween) {
  EXPECT_EQ(print(ir::join(text(", "), {}), 80), "");
  EXPECT_EQ(print(cat(), 80), "");
  std::vector<Doc> one;
  one.push_back(text("a"));
  EXPECT_EQ(print(ir::join(text(", "), std::move(one)), 80), "a");
  std::vector<Doc> three;
  for (const char* s : {"a", "b", "c"})
    three.push_back(text(s));
  EXPECT_EQ(print(ir::join(text(", "), std::move(three)), 80), "a, b, c");
}

TEST(Printer, GroupPastTheWidthGetsNoRoom) {
  Doc empty_texts = cat(text("abcdef"), ir::group(cat(text(""), text(""))));
  EXPECT_EQ(print(empty_texts, 3), "abcdef");
  Doc with_line = cat(text("abcdef"), ir::group(cat(text(""), line())));
  EXPECT_EQ(print(with_line, 3), "abcdef\n");
}

TEST(Printer, CloneIsDeepAndPrintsTheSame) {
  Doc doc = ir::group(
      cat(text("a"), ir::indent(cat(line(), text("b"))), ir::flat_alt(text("x"), hard_line())));
  Doc copy = doc.clone();
  EXPECT_EQ(print(copy, 80), print(doc, 80));
  EXPECT_EQ(print(copy, 2), print(doc, 2));
  EXPECT_EQ(print(doc, 80), "a bx");
  EXPECT_EQ(print(doc, 2), "a\n  b\n");
}

TEST(Printer, DeepNestingUsesNoCallStackWhilePrinting) {
  Doc doc = text("x");
  for (int i = 0; i < 20000; ++i)
    doc = ir::indent(cat(std::move(doc)));
  EXPECT_EQ(print(doc, 80), "x");
  // Taken apart level by level: the tree's own destructor would recurse this deep.
  while (auto* i = doc.get<Doc::Indent>()) {
    Doc inner = std::move(*i->child);
    Doc next = std::move(inner.get<Doc::Concat>()->parts[0]);
    doc = std::move(next);
  }
}

} // namespace
} // namespace pretty_printer
