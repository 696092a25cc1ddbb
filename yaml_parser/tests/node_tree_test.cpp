// The node tree's own operations: `NodeMeta::into_option`, deep copies of nodes and documents,
// and the shared line index.
#include "loader/loader.hpp"
#include "node/node.hpp"
#include "schema/schema.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace yaml_parser {
namespace {

TEST(NodeMeta, IntoOptionKeepsAnySetField) {
  EXPECT_FALSE(NodeMeta::into_option(NodeMeta{}).has_value());
  NodeMeta only_tag_loc;
  only_tag_loc.tag_loc = Span{1, 2};
  auto boxed = NodeMeta::into_option(only_tag_loc);
  ASSERT_TRUE(boxed.has_value());
  EXPECT_EQ(*boxed, only_tag_loc);
  NodeMeta empty_list;
  empty_list.leading_comments = std::vector<std::string>{};
  EXPECT_TRUE(NodeMeta::into_option(empty_list).has_value());
}

TEST(NodeCopy, IsDeepAndKeepsStaticTags) {
  Node::Scalar key;
  key.value = "k";
  key.tag = TagText::fixed(schema::kStrTag);
  NodeMeta meta;
  meta.anchor = "a";
  meta.leading_comments = std::vector<std::string>{"# c"};
  key.meta = NodeMeta::into_option(meta);
  Node::Scalar value;
  value.value = "v";
  value.tag = TagText::owned("!custom");
  Node::Mapping mapping;
  mapping.tag = TagText::fixed(schema::kMapTag);
  mapping.entries.emplace_back(Node(key), Node(value));
  const Node original(mapping);

  Node copy = original;
  EXPECT_EQ(copy, original);
  const auto& copied_entries = copy.get<Node::Mapping>()->entries;
  const auto& original_entries = original.get<Node::Mapping>()->entries;
  const auto* ck = copied_entries[0].first.get<Node::Scalar>();
  const auto* ok = original_entries[0].first.get<Node::Scalar>();
  // Static tag texts stay shared; owned ones and metadata are new memory.
  EXPECT_TRUE(ck->tag.is_fixed());
  EXPECT_EQ(ck->tag, schema::kStrTag);
  EXPECT_EQ(ck->tag.view().data(), ok->tag.view().data());
  const auto* cv = copied_entries[0].second.get<Node::Scalar>();
  const auto* ov = original_entries[0].second.get<Node::Scalar>();
  EXPECT_FALSE(cv->tag.is_fixed());
  EXPECT_NE(cv->tag.view().data(), ov->tag.view().data());
  EXPECT_NE(ck->meta.get(), ok->meta.get());

  // Changing the copy leaves the original alone.
  copy.get<Node::Mapping>()->entries[0].first.get<Node::Scalar>()->meta->leading_comments->push_back("# d");
  copy.get<Node::Mapping>()->entries[0].second.get<Node::Scalar>()->value = "w";
  EXPECT_EQ(ok->meta->leading_comments->size(), 1u);
  EXPECT_EQ(ov->value, "v");
  EXPECT_NE(copy, original);
}

TEST(DocumentCopy, SharesTheLineIndex) {
  auto result = loader::load("a: 1\n---\nb: [2]\n");
  ASSERT_TRUE(result.has_value()) << result.error().display();
  ASSERT_EQ(result->size(), 2u);
  const Document& first = (*result)[0];
  EXPECT_EQ(first.shared_line_index, (*result)[1].shared_line_index);
  Document copy = first;
  EXPECT_EQ(&copy.line_index(), &first.line_index());
  EXPECT_EQ(first.shared_line_index.use_count(), 3);
  EXPECT_EQ(copy.root, first.root);
  copy.root.get<Node::Mapping>()->entries.clear();
  EXPECT_EQ(first.root.get<Node::Mapping>()->entries.size(), 1u);
  EXPECT_EQ(copy.line_index().line_column(5).first, 2u);
}

TEST(DocumentDeathTest, LineIndexIsRequired) {
  Document document;
  EXPECT_DEATH((void)document.line_index(), "Document<Span> must have a LineIndex from the loader");
}

} // namespace
} // namespace yaml_parser
