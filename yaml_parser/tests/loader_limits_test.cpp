// The loader's limits at their value and one beyond: collection nesting (512 from loader::load,
// 256 as the server calls it), 10000 distinct anchors per document, and alias expansion; each
// error's display text byte for byte.
#include "yaml_parser/loader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace yaml_parser {

[[maybe_unused]] static void PrintTo(const LoadError& error, std::ostream* os) {
  *os << error.display();
}

namespace {

std::string nested_flow(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']') + "\n";
}

std::string nested_block(std::size_t depth) {
  // One mapping per line, each two columns deeper: "k:\n  k:\n    k: v".
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) {
    text += std::string(2 * i, ' ') + (i + 1 == depth ? "k: v\n" : "k:\n");
  }
  return text;
}

Loader server_settings() {
  Loader loader;
  loader.max_nesting_depth = 256;
  return loader;
}

TEST(LoaderLimits, DefaultSettings) {
  EXPECT_EQ(loader::kMaxNestingDepth, 512u);
  EXPECT_EQ(loader::kMaxAnchors, 10000u);
  EXPECT_EQ(loader::kMaxExpandedNodes, 1000000u);
  const Loader defaults;
  EXPECT_EQ(defaults.max_nesting_depth, 512u);
  EXPECT_EQ(defaults.max_anchors, 10000u);
  EXPECT_EQ(defaults.max_expanded_nodes, 1000000u);
  EXPECT_EQ(defaults.scalar_schema, ScalarSchema::Core);
  EXPECT_FALSE(defaults.expand_aliases);
}

TEST(LoaderLimits, NestingAsTheServerCallsIt) {
  EXPECT_TRUE(server_settings().load(nested_flow(256)).has_value());
  const auto failed = server_settings().load(nested_flow(257));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), (LoadError{LoadError::NestingDepthLimit{Pos{256, 1, 256}, 256}}));
  EXPECT_EQ(failed.error().display(),
            "nesting depth limit exceeded at Pos { byte_offset: 256, line: 1, column: 256 } (max: "
            "256)");
  // The same text loads with the library's defaults.
  EXPECT_TRUE(loader::load(nested_flow(257)).has_value());

  EXPECT_TRUE(server_settings().load(nested_block(256)).has_value());
  const auto block = server_settings().load(nested_block(257));
  ASSERT_FALSE(block.has_value());
  const std::string text = nested_block(257);
  const std::size_t line_257 = text.find(std::string(512, ' ') + "k: v");
  EXPECT_EQ(block.error().display(),
            "nesting depth limit exceeded at Pos { byte_offset: " + std::to_string(line_257 + 512) +
                ", line: 257, column: 512 } (max: 256)");
}

TEST(LoaderLimits, NestingFromLoad) {
  // Flow collections of 512 load; 513 are refused by the parser first (its own limit).
  EXPECT_TRUE(loader::load(nested_flow(512)).has_value());
  const auto parser_limit = loader::load(nested_flow(513));
  ASSERT_FALSE(parser_limit.has_value());
  EXPECT_TRUE(parser_limit.error().is<LoadError::Parse>());
  // The loader's own check at 512, with a smaller parser-side stream: a lower limit shows it.
  Loader small;
  small.max_nesting_depth = 3;
  EXPECT_TRUE(small.load("[[[x]]]\n").has_value());
  const auto four = small.load("[[[[x]]]]\n");
  ASSERT_FALSE(four.has_value());
  EXPECT_EQ(four.error(), (LoadError{LoadError::NestingDepthLimit{Pos{3, 1, 3}, 3}}));
  // Scalars and aliases do not count; the depth falls again after each collection.
  EXPECT_TRUE(small.load("[[[x]], [[y]], [[*z]]]\n").has_value());
}

std::string anchors(std::size_t count, const std::string& prefix = "a") {
  std::string text;
  text.reserve(count * 16);
  for (std::size_t i = 0; i < count; ++i)
    text += "- &" + prefix + std::to_string(i) + " x\n";
  return text;
}

TEST(LoaderLimits, AnchorsPerDocument) {
  EXPECT_TRUE(loader::load(anchors(10000)).has_value());
  const std::string text = anchors(10001);
  const auto failed = loader::load(text);
  ASSERT_FALSE(failed.has_value());
  const std::size_t at = text.rfind("&a10000");
  EXPECT_EQ(failed.error().display(),
            "anchor count limit exceeded at Pos { byte_offset: " + std::to_string(at) +
                ", line: 10001, column: 2 } (max: 10000)");
  // One name defined 20000 times counts once.
  std::string same;
  for (int i = 0; i < 20000; ++i)
    same += "- &same x\n";
  EXPECT_TRUE(loader::load(same).has_value());
  // Anchors start afresh in every document.
  EXPECT_TRUE(loader::load(anchors(10000) + "---\n" + anchors(10000, "b")).has_value());
  // Anchors on collections count too; the position is the anchor property's.
  Loader two;
  two.max_anchors = 2;
  const auto collections = two.load("- &a [1]\n- &b {k: v}\n- &c [2]\n");
  ASSERT_FALSE(collections.has_value());
  EXPECT_EQ(collections.error(), (LoadError{LoadError::AnchorCountLimit{Pos{23, 3, 2}, 2}}));
}

TEST(LoaderLimits, AliasExpansion) {
  Loader expand;
  expand.expand_aliases = true;
  auto ok = expand.load("a: &x [1, 2]\nb: *x\n");
  ASSERT_TRUE(ok.has_value()) << ok.error().display();
  const auto& entries = (*ok)[0].root.get<Node::Mapping>()->entries;
  // The copy keeps the anchored node's own span and metadata.
  EXPECT_EQ(entries[1].second, entries[0].second);

  const auto undefined = expand.load("a: *nope\n");
  ASSERT_FALSE(undefined.has_value());
  EXPECT_EQ(undefined.error().display(),
            "undefined alias at Pos { byte_offset: 3, line: 1, column: 3 }: 'nope'");

  // A billion-laughs chain: each level doubles the nodes.
  std::string laughs = "a0: &a0 [x, x]\n";
  for (int i = 1; i <= 20; ++i) {
    const std::string prev = "*a" + std::to_string(i - 1);
    laughs +=
        "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + prev + ", " + prev + "]\n";
  }
  const auto bomb = expand.load(laughs);
  ASSERT_FALSE(bomb.has_value());
  EXPECT_TRUE(bomb.error().is<LoadError::AliasExpansionLimit>()) << bomb.error().display();
  EXPECT_NE(bomb.error().display().find("(max: 1000000)"), std::string::npos);
  // Without expansion the same text is cheap and loads.
  EXPECT_TRUE(loader::load(laughs).has_value());

  EXPECT_EQ((LoadError{LoadError::CircularAlias{Pos{1, 1, 1}, "n"}}).display(),
            "circular alias reference at Pos { byte_offset: 1, line: 1, column: 1 }: 'n'");
  EXPECT_EQ((LoadError{LoadError::UnexpectedEndOfStream{}}).display(),
            "unexpected end of event stream");
}

// A sequence of `items` scalars anchored as "x", then `aliases` aliases of it. Expanding
// counts one node for the anchor and, per alias, the sequence and each of its items:
// 1 + aliases * (items + 1).
std::string anchored_and_aliased(std::size_t items, std::size_t aliases) {
  std::string text = "a: &x [";
  for (std::size_t i = 0; i < items; ++i)
    text += i == 0 ? "1" : ", 1";
  text += "]\nb: [";
  for (std::size_t i = 0; i < aliases; ++i)
    text += i == 0 ? "*x" : ", *x";
  return text + "]\n";
}

TEST(LoaderLimits, AliasExpansionAtTheLimitAndOneBeyond) {
  Loader seven;
  seven.expand_aliases = true;
  seven.max_expanded_nodes = 7;
  const std::string text = anchored_and_aliased(2, 2); // 1 + 2 * 3 = 7
  EXPECT_TRUE(seven.load(text).has_value());
  const auto one_more = seven.load(text + "c: &y 1\n");
  ASSERT_FALSE(one_more.has_value());
  EXPECT_EQ(one_more.error(),
            (LoadError{LoadError::AliasExpansionLimit{Pos{text.size() + 3, 3, 3}, 7}}));

  // The default: 1 + 1001 * 999 = 1000000 nodes load, one more anchor is refused.
  Loader expand;
  expand.expand_aliases = true;
  const std::string million = anchored_and_aliased(998, 1001);
  const auto at_limit = expand.load(million);
  EXPECT_TRUE(at_limit.has_value()) << at_limit.error().display();
  const auto beyond = expand.load(million + "c: &y 1\n");
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().display(), "alias expansion node limit exceeded at Pos { byte_offset: " +
                                          std::to_string(million.size() + 3) +
                                          ", line: 3, column: 3 } (max: 1000000)");
}

} // namespace
} // namespace yaml_parser
