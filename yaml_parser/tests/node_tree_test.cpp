// The node tree's own operations: `NodeMeta::unless_all_absent`, deep copies of nodes and
// documents, and the shared line index.
#include "yaml_parser/loader.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/schema.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace yaml_parser {
namespace {

TEST(NodeMeta, IntoOptionKeepsAnySetField) {
  EXPECT_FALSE(NodeMeta::unless_all_absent(NodeMeta{}).has_value());
  NodeMeta only_tag_loc;
  only_tag_loc.tag_loc = Span{1, 2};
  auto kept = NodeMeta::unless_all_absent(only_tag_loc);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, only_tag_loc);
  NodeMeta empty_list;
  empty_list.leading_comments = std::vector<std::string>{};
  EXPECT_TRUE(NodeMeta::unless_all_absent(empty_list).has_value());
}

TEST(NodeCopy, IsDeepAndKeepsStaticTags) {
  Node::Scalar key;
  key.value = "k";
  key.tag = TagText::fixed(schema::kStrTag);
  NodeMeta meta;
  meta.anchor = "a";
  meta.leading_comments = std::vector<std::string>{"# c"};
  key.meta = NodeMeta::unless_all_absent(meta);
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
  copy.get<Node::Mapping>()
      ->entries[0]
      .first.get<Node::Scalar>()
      ->meta->leading_comments->push_back("# d");
  copy.get<Node::Mapping>()->entries[0].second.get<Node::Scalar>()->value = "w";
  EXPECT_EQ(ok->meta->leading_comments->size(), 1u);
  EXPECT_EQ(ov->value, "v");
  EXPECT_NE(copy, original);
}

// Texts of up to 13 bytes live inside the object, longer ones on the heap: both sides of the
// boundary must copy, move and compare alike.
TEST(NodeText, InlineAndHeapTextsBehaveAlike) {
  for (const std::string_view source :
       {std::string_view(""), std::string_view("a"), std::string_view("thirteen byte"),
        std::string_view("fourteen bytes"), std::string_view("a\0b", 3),
        std::string_view("a much longer value that needs its own block \xC3\xA9")}) {
    const Text text(source);
    EXPECT_EQ(text.view(), source);
    EXPECT_EQ(text.size(), source.size());
    EXPECT_EQ(text.empty(), source.empty());
    EXPECT_EQ(text.str(), std::string(source));
    Text copy = text;
    EXPECT_EQ(copy, source);
    if (!source.empty()) {
      EXPECT_NE(copy.data(), text.data()) << "a copy owns its bytes";
    }
    Text moved = std::move(copy);
    EXPECT_EQ(moved, source);
    EXPECT_TRUE(copy.empty()); // NOLINT: a moved-from text is empty
    const Text& alias = moved;
    moved = alias; // self-assignment keeps the text
    EXPECT_EQ(moved, source);
    moved = "short";
    EXPECT_EQ(moved, "short");
    EXPECT_EQ("<" + text + ">", "<" + std::string(source) + ">");
  }
  static_assert(sizeof(Node) <= 48);
}

TEST(NodeList, GrowsCopiesAndErasesLikeAVector) {
  List<Text> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  for (int i = 0; i < 100; ++i)
    list.push_back(Text("item number " + std::to_string(i)));
  ASSERT_EQ(list.size(), 100u);
  EXPECT_EQ(list.front(), "item number 0");
  EXPECT_EQ(list.back(), "item number 99");
  list.emplace_back(list[0]); // an argument inside the list survives the growth
  EXPECT_EQ(list.back(), "item number 0");

  List<Text> copy = list;
  EXPECT_EQ(copy, list);
  copy.erase(copy.begin() + 1);
  EXPECT_EQ(copy.size(), 100u);
  EXPECT_EQ(copy[1], "item number 2");
  EXPECT_EQ(list[1], "item number 1");
  copy.pop_back();
  EXPECT_EQ(copy.back(), "item number 99");
  copy.clear();
  EXPECT_TRUE(copy.empty());
  copy.push_back("again");
  EXPECT_EQ(copy, (List<Text>{"again"}));

  const auto exact = List<Text>::generate(3, [](std::size_t i) { return Text(std::to_string(i)); });
  EXPECT_EQ(exact, (List<Text>{"0", "1", "2"}));
  EXPECT_EQ(exact.capacity(), 3u);
  List<Text> stolen = std::move(list);
  EXPECT_EQ(stolen.size(), 101u);
  EXPECT_TRUE(list.empty()); // NOLINT: a moved-from list is empty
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
