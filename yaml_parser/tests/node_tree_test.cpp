// The node tree's own operations: `NodeMeta::unless_all_absent`, the tag and extras word of a
// node, assignments between alternatives, deep copies of nodes and documents, the shared line
// index, and the storage a loaded tree lives in (its arena and its source text). Under the
// sanitizers a list or text freed into the wrong place, or read after its document is gone,
// fails these tests.
#include "yaml_parser/loader.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/node_arena.hpp"
#include "yaml_parser/schema.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace yaml_parser {
namespace {

TEST(NodeMeta, IntoOptionKeepsAnySetField) {
  EXPECT_FALSE(NodeMeta::unless_all_absent(NodeMeta{}).has_value());
  NodeMeta only_tag_loc;
  only_tag_loc.tag_loc = Span{1, 2};
  auto kept = NodeMeta::unless_all_absent(only_tag_loc);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, only_tag_loc);
}

TEST(NodeCopy, IsDeepAndKeepsStaticTags) {
  Node::Scalar key;
  key.value = "k";
  key.set_tag(TagText::fixed(schema::kStrTag));
  NodeMeta meta;
  meta.anchor = "a";
  key.set_meta(NodeMeta::unless_all_absent(meta));
  key.comments_or_emplace().leading = List<Text>{"# c"};
  Node::Scalar value;
  value.value = "v";
  value.set_tag(TagText::owned("!custom"));
  Node::Mapping mapping;
  mapping.set_tag(TagText::fixed(schema::kMapTag));
  mapping.entries.emplace_back(Node(key), Node(value));
  const Node original(mapping);

  Node copy = original;
  EXPECT_EQ(copy, original);
  const auto& copied_entries = copy.get<Node::Mapping>()->entries;
  const auto& original_entries = original.get<Node::Mapping>()->entries;
  const auto* ck = copied_entries[0].first.get<Node::Scalar>();
  const auto* ok = original_entries[0].first.get<Node::Scalar>();
  // Static tag texts stay shared; owned ones and metadata are new memory.
  EXPECT_TRUE(ck->tag().is_fixed());
  EXPECT_EQ(ck->tag(), schema::kStrTag);
  EXPECT_EQ(ck->tag().view().data(), ok->tag().view().data());
  const auto* cv = copied_entries[0].second.get<Node::Scalar>();
  const auto* ov = original_entries[0].second.get<Node::Scalar>();
  EXPECT_FALSE(cv->tag().is_fixed());
  EXPECT_NE(cv->tag().view().data(), ov->tag().view().data());
  EXPECT_NE(ck->meta(), ok->meta());

  // Changing the copy leaves the original alone.
  copy.get<Node::Mapping>()
      ->entries[0]
      .first.get<Node::Scalar>()
      ->comments_or_emplace()
      .leading.push_back("# d");
  copy.get<Node::Mapping>()->entries[0].second.get<Node::Scalar>()->value = "w";
  EXPECT_EQ(ok->comments()->leading.size(), 1u);
  EXPECT_EQ(ov->value, "v");
  EXPECT_NE(copy, original);
}

// A core tag alone takes no block; an explicit tag or any extra does, and the block goes again
// once it holds no more than a core tag. Every step must read back what was set.
TEST(NodeProps, TagAndExtrasReadBackThroughEveryState) {
  Node::Scalar s;
  EXPECT_FALSE(s.tag().has_value());
  EXPECT_EQ(s.meta(), nullptr);
  s.set_tag(TagText::fixed(schema::kIntTag));
  EXPECT_TRUE(s.tag().is_fixed());
  EXPECT_EQ(s.tag(), schema::kIntTag);

  NodeMeta anchored;
  anchored.anchor = "a";
  s.set_meta(anchored);
  ASSERT_NE(s.meta(), nullptr);
  EXPECT_EQ(s.meta()->anchor, "a");
  EXPECT_EQ(s.tag(), schema::kIntTag) << "the core tag moves into the block";
  EXPECT_TRUE(s.tag().is_fixed());

  s.set_tag(TagText::owned("!local"));
  EXPECT_EQ(s.tag(), "!local");
  EXPECT_FALSE(s.tag().is_fixed());
  EXPECT_EQ(s.meta()->anchor, "a");

  s.set_meta({});
  EXPECT_EQ(s.meta(), nullptr);
  EXPECT_EQ(s.tag(), "!local") << "an explicit tag keeps its block without extras";

  s.set_tag(TagText::fixed(schema::kStrTag));
  EXPECT_TRUE(s.tag().is_fixed());
  EXPECT_EQ(s.meta(), nullptr);

  s.comments_or_emplace().trailing = "# t";
  EXPECT_EQ(s.tag(), schema::kStrTag);
  EXPECT_EQ(s.comments()->trailing, "# t");
  EXPECT_EQ(s.meta(), nullptr) << "comments are no extras";
  s.set_tag({});
  EXPECT_FALSE(s.tag().has_value());
  EXPECT_EQ(s.comments()->trailing, "# t");
  EXPECT_EQ(TagView().to_tag_text().has_value(), false);
  EXPECT_TRUE(TagView(TagText::fixed(schema::kStrTag)).to_tag_text().is_fixed());
  EXPECT_EQ(TagView(TagText::owned("!x")).to_tag_text(), "!x");
}

// A node of a loaded tree that carries only comments keeps them, with its core tag, in a small
// block of the tree's arena. Whatever is set on it afterwards, its tag, comments and extras read
// back, and it equals the same node whose comments were owned from the start; a copy owns its
// comments. Under the sanitizers an arena block deleted or an owned one leaked fails here.
TEST(NodeProps, CommentsInTheArenaReadBackAfterEveryChange) {
  struct Row {
    const char* change;
    void (*apply)(Node&);
    const char* tag; ///< nullptr: none
    const char* trailing;
    bool anchored;
  };
  const Row rows[] = {
      {"nothing", [](Node&) {}, "tag:yaml.org,2002:str", "# t", false},
      {"a core tag",
       [](Node& n) { n.get<Node::Scalar>()->set_tag(TagText::fixed(schema::kIntTag)); },
       "tag:yaml.org,2002:int", "# t", false},
      {"no tag", [](Node& n) { n.get<Node::Scalar>()->set_tag({}); }, nullptr, "# t", false},
      {"an explicit tag", [](Node& n) { n.get<Node::Scalar>()->set_tag(TagText::owned("!local")); },
       "!local", "# t", false},
      {"an anchor", [](Node& n) { n.meta_or_emplace().anchor = "a"; }, "tag:yaml.org,2002:str",
       "# t", true},
      {"extras set and dropped",
       [](Node& n) {
         n.meta_or_emplace().anchor = "a";
         n.set_meta({});
       },
       "tag:yaml.org,2002:str", "# t", false},
      {"another comment", [](Node& n) { n.comments_or_emplace().trailing = "# u"; },
       "tag:yaml.org,2002:str", "# u", false},
  };
  const std::string leading = "# a comment longer than a short text";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    NodeArena arena;
    Node in_arena = Node::Scalar{};
    in_arena.get<Node::Scalar>()->set_tag(TagText::fixed(schema::kStrTag));
    NodeComments& comments = in_arena.comments_or_emplace(arena);
    comments.leading =
        List<Text>::generate(arena, 1, [&](std::size_t) { return Text::of_view(leading); });
    comments.trailing = Text::of_view("# t");
    Node owned = Node::Scalar{};
    owned.get<Node::Scalar>()->set_tag(TagText::fixed(schema::kStrTag));
    owned.comments_or_emplace().leading = List<Text>{leading};
    owned.comments_or_emplace().trailing = "# t";
    row.apply(in_arena);
    row.apply(owned);

    const Node copy = in_arena;
    const Node moved = std::move(in_arena);
    for (const Node* node : {&moved, &copy, static_cast<const Node*>(&owned)}) {
      EXPECT_EQ(node->tag().has_value(), row.tag != nullptr);
      if (row.tag != nullptr) {
        EXPECT_EQ(node->tag(), row.tag);
      }
      ASSERT_NE(node->comments(), nullptr);
      ASSERT_EQ(node->comments()->leading.size(), 1u);
      EXPECT_EQ(node->comments()->leading[0], leading);
      EXPECT_EQ(node->comments()->trailing, row.trailing);
      EXPECT_EQ(node->meta() != nullptr, row.anchored);
    }
    EXPECT_EQ(moved, owned);
    EXPECT_EQ(copy, owned);
    EXPECT_NE(copy.comments()->leading[0].data(), leading.data()) << "a copy owns its texts";
  }
}

// The kind lives in the same word as the tag: copying or moving the props of one alternative
// into another must leave each node its own kind, and a node can take the place of its parent.
TEST(NodeProps, AssignmentsKeepEachNodesKind) {
  Node::Scalar scalar;
  scalar.value = "v";
  scalar.set_tag(TagText::owned("!s"));
  Node::Mapping mapping;
  mapping.props = scalar.props;
  EXPECT_EQ(mapping.tag(), "!s");
  Node from_mapping(mapping);
  EXPECT_TRUE(from_mapping.is<Node::Mapping>());
  Node::Sequence sequence;
  sequence.props = std::move(mapping.props);
  EXPECT_TRUE(Node(sequence).is<Node::Sequence>());
  EXPECT_TRUE(Node(mapping).is<Node::Mapping>());
  EXPECT_FALSE(mapping.tag().has_value());

  Node node(Node::Alias("a", {0, 2}));
  EXPECT_TRUE(node.is<Node::Alias>());
  EXPECT_FALSE(node.tag().has_value());
  EXPECT_EQ(node.meta(), nullptr);
  node = Node(scalar);
  ASSERT_TRUE(node.is<Node::Scalar>());
  EXPECT_EQ(node.get<Node::Scalar>()->value, "v");
  EXPECT_EQ(node.tag(), "!s");

  Node::Mapping parent;
  parent.entries.emplace_back(Node(scalar), Node(Node::Sequence{}));
  parent.entries[0].second.get<Node::Sequence>()->items.emplace_back(scalar);
  Node tree(parent);
  tree = tree.get<Node::Mapping>()->entries[0].second; // a copy of its own child
  ASSERT_TRUE(tree.is<Node::Sequence>());
  EXPECT_EQ(tree.get<Node::Sequence>()->items.size(), 1u);
  Node again(parent);
  again = std::move(again.get<Node::Mapping>()->entries[0].first); // and a move of it
  ASSERT_TRUE(again.is<Node::Scalar>());
  EXPECT_EQ(again.tag(), "!s");
  auto& emplaced = again.emplace<Node::Mapping>();
  EXPECT_TRUE(again.is<Node::Mapping>());
  EXPECT_TRUE(emplaced.entries.empty());
  EXPECT_FALSE(again.tag().has_value());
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
  static_assert(sizeof(Node) == 32);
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

// A block collection has its children on lines of their own; an empty collection is never one,
// whatever its style says, since nothing can be written below it.
TEST(NodeShape, BlockCollectionsAreTheNonEmptyBlockOnes) {
  const struct {
    const char* text;
    bool block_collection;
  } cases[] = {
      {"a: 1\n", true},       {"- a\n", true},       {"{a: 1}\n", false}, {"[a]\n", false},
      {"[]\n", false},        {"{}\n", false},       {"a\n", false},      {"&x a\n", false},
      {"? - k\n: v\n", true}, {"!!map {}\n", false},
  };
  for (const auto& c : cases) {
    auto result = loader::load(c.text);
    ASSERT_TRUE(result.has_value()) << c.text;
    ASSERT_EQ(result->size(), 1u) << c.text;
    EXPECT_EQ(is_block_collection((*result)[0].root), c.block_collection) << c.text;
  }
  // A mapping node made empty keeps its block style but is not a block collection any more.
  auto result = loader::load("a: 1\n");
  ASSERT_TRUE(result.has_value());
  Node root = (*result)[0].root;
  root.get<Node::Mapping>()->entries.clear();
  EXPECT_FALSE(is_block_collection(root));
}

// Each case: the estimate the arena starts with, then the requests (bytes, alignment). Every
// block must be aligned, writable and apart from the others, also when a request outgrows the
// block in use or the first block is mapped for huge pages.
TEST(NodeArena, HandsOutAlignedSeparateMemory) {
  struct Request {
    std::size_t bytes;
    std::size_t align;
  };
  const struct {
    const char* name;
    std::size_t estimate;
    std::vector<Request> requests;
  } cases[] = {
      {"small requests in one block", 0, {{1, 1}, {8, 8}, {3, 1}, {16, 16}, {24, 8}}},
      {"a request larger than the first block", 0, {{7, 1}, {5000, 8}, {1, 1}, {64, 16}}},
      {"a request larger than what huge pages map", 0, {{3, 1}, {std::size_t{5} << 20, 8}}},
      {"a large estimate", std::size_t{3} << 20, {{9, 1}, {std::size_t{1} << 20, 16}, {5, 1}}},
      {"many blocks in a row", 0, std::vector<Request>(3000, Request{100, 8})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NodeArena arena(c.estimate);
    std::vector<std::pair<char*, std::size_t>> given;
    for (const Request& r : c.requests) {
      auto* p = static_cast<char*>(arena.allocate(r.bytes, r.align));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % r.align, 0u);
      std::memset(p, static_cast<int>(given.size() & 0x7F), r.bytes);
      given.emplace_back(p, r.bytes);
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
      // Still what was written: no later request overlapped it.
      const auto [p, n] = given[i];
      EXPECT_TRUE(n == 0 ||
                  (p[0] == static_cast<char>(i & 0x7F) && p[n - 1] == static_cast<char>(i & 0x7F)))
          << "request " << i;
    }
  }
  // A large estimate: a small first block, then the rest of the estimate in one block of whole
  // huge pages (at least 4 MiB; a block kept from an earlier arena may be larger).
  NodeArena mapped(std::size_t{3} << 20);
  (void)mapped.allocate(1, 1);
  EXPECT_EQ(mapped.block_bytes(), std::size_t{64} << 10);
  (void)mapped.allocate(std::size_t{128} << 10, 8);
  const std::size_t second = mapped.block_bytes() - (std::size_t{64} << 10);
  EXPECT_GE(second, std::size_t{4} << 20);
  EXPECT_EQ(second % (std::size_t{2} << 20), 0u);
}

// With a prefetcher, a fresh block's regions that the tree is projected to fill are handed to it
// ahead of the loader. Whenever its jobs run (beside the writes, or after the arena is gone),
// what the arena handed out keeps what was written, and a late job does nothing.
TEST(NodeArena, PrefetchJobsRunAnytimeWithoutTouchingTheTree) {
  std::vector<std::function<void()>> jobs;
  NodeArena::set_prefetcher([&jobs](std::function<void()> job) { jobs.push_back(std::move(job)); });
  std::vector<std::function<void()>> late;
  {
    // Larger than the blocks kept from earlier arenas, so the block is fresh.
    NodeArena arena(std::size_t{80} << 20);
    const std::uint32_t read = 4096;
    arena.follow_progress(&read, std::size_t{4096} * 1000);
    std::vector<char*> given;
    std::size_t handed = 0;
    for (int i = 0; i < 192; ++i) { // 12 MiB in 64 KiB requests
      auto* p = static_cast<char*>(arena.allocate(std::size_t{64} << 10, 16));
      std::memset(p, i & 0x7F, std::size_t{64} << 10);
      given.push_back(p);
      // Every other job runs at once, the rest once the arena is gone.
      for (auto& job : jobs) {
        if (++handed % 2 == 1)
          job();
        else
          late.push_back(std::move(job));
      }
      jobs.clear();
    }
    arena.follow_progress(nullptr, 0);
    for (std::size_t i = 0; i < given.size(); ++i) {
      EXPECT_EQ(given[i][0], static_cast<char>(i & 0x7F)) << "request " << i;
      EXPECT_EQ(given[i][(std::size_t{64} << 10) - 1], static_cast<char>(i & 0x7F))
          << "request " << i;
    }
  }
  NodeArena::set_prefetcher(nullptr);
  EXPECT_FALSE(late.empty()) << "no region was handed to the prefetcher";
  for (auto& job : late)
    job();
}

// A text that is a view reads the caller's bytes in place (a long one; a short one is copied inline
// anyway). Moves keep referring to them; a copy owns its bytes and outlives them.
TEST(NodeText, ViewTextsReferUntilCopied) {
  for (const std::string& source : {std::string("short"), std::string("thirteen byte"),
                                    std::string("fourteen bytes"), std::string(100000, 'x')}) {
    SCOPED_TRACE(source.size());
    auto bytes = std::make_unique<std::string>(source);
    Text viewed = Text::of_view(*bytes);
    EXPECT_EQ(viewed, source);
    EXPECT_EQ(viewed.size(), source.size());
    EXPECT_FALSE(viewed.empty());
    const bool in_place = source.size() > Text::kInlineCapacity;
    EXPECT_EQ(viewed.data() == bytes->data(), in_place);
    Text moved = std::move(viewed);
    EXPECT_EQ(moved.data() == bytes->data(), in_place);
    Text copy = moved;
    Text assigned;
    assigned = moved;
    moved = Text(); // dropping a text that is a view frees nothing
    bytes.reset();
    EXPECT_EQ(copy, source);
    EXPECT_EQ(assigned, source);
  }
}

// A list built in an arena reads like any other; destroying it, growing it onto the heap,
// copying and moving it must never free the arena's block.
TEST(NodeList, ArenaListsLeaveTheirBlockToTheArena) {
  NodeArena arena;
  auto make = [](std::size_t i) {
    return Text("a value long enough for the heap " + std::to_string(i));
  };
  {
    auto list = List<Text>::generate(arena, 3, make);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.capacity(), 3u);
    EXPECT_EQ(list[2], make(2));
    const List<Text> copy = list;
    EXPECT_EQ(copy, list);
    List<Text> moved = std::move(list);
    EXPECT_EQ(moved, copy);
    moved.erase(moved.begin());
    EXPECT_EQ(moved.front(), make(1));
    moved.push_back(make(7)); // room left by the erase: stays in the arena
    moved.push_back(make(8)); // grows: moves to the heap
    EXPECT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved.back(), make(8));
    auto reassigned = List<Text>::generate(arena, 1, make);
    reassigned = copy;
    EXPECT_EQ(reassigned, copy);
    auto emptied = List<Text>::generate(arena, 2, make);
    emptied.clear();
    EXPECT_TRUE(emptied.empty());
  }
  auto nothing = List<Text>::generate(arena, 0, make);
  EXPECT_TRUE(nothing.empty());
}

// Keys, values and aliases longer than a node holds refer to the source when they are its
// text, and to the load's storage when decoded; all of them read right and survive copies.
TEST(LoadedTree, LongTextsReferToTheDocumentsStorage) {
  const std::string text = "a key longer than inline: a plain value longer than inline\n"
                           "quoted: \"an escaped\\tvalue that is decoded\"\n"
                           "folded: >\n  two lines that\n  fold into one value\n"
                           "anchored: &an_anchor_name_longer_than_inline 1\n"
                           "alias: *an_anchor_name_longer_than_inline\n";
  auto result = loader::load(text);
  ASSERT_TRUE(result.has_value()) << result.error().display();
  ASSERT_EQ(result->size(), 1u);
  const Document& document = (*result)[0];
  const std::string_view source = document.line_index().source();
  auto in_source = [&](const Text& t) {
    return t.data() >= source.data() && t.data() + t.size() <= source.data() + source.size();
  };
  const auto& entries = document.root.get<Node::Mapping>()->entries;
  ASSERT_EQ(entries.size(), 5u);
  const auto& key = entries[0].first.get<Node::Scalar>()->value;
  EXPECT_EQ(key, "a key longer than inline");
  EXPECT_TRUE(in_source(key));
  EXPECT_EQ(entries[0].second.get<Node::Scalar>()->value, "a plain value longer than inline");
  const auto& decoded = entries[1].second.get<Node::Scalar>()->value;
  EXPECT_EQ(decoded, "an escaped\tvalue that is decoded");
  EXPECT_FALSE(in_source(decoded));
  EXPECT_EQ(entries[2].second.get<Node::Scalar>()->value, "two lines that fold into one value\n");
  const auto& alias = entries[4].second.get<Node::Alias>()->name;
  EXPECT_EQ(alias, "an_anchor_name_longer_than_inline");
  EXPECT_TRUE(in_source(alias));

  Node copy = document.root;
  Document copied_document = document;
  EXPECT_EQ(copied_document.arena, nullptr) << "a copy owns its tree";
  result = loader::load("other: text\n"); // the first load's documents are gone
  EXPECT_EQ(copy.get<Node::Mapping>()->entries[1].second.get<Node::Scalar>()->value,
            "an escaped\tvalue that is decoded");
  EXPECT_EQ(copied_document.root, copy);
}

// A loaded document holds its tree's storage; assigning over it drops the old tree before the
// storage it lives in, whether the new tree comes loaded (moved) or copied.
TEST(LoadedTree, AssignmentsReplaceTheTreeBeforeItsStorage) {
  const std::string first = "first: [a list of values longer than inline, b]\n";
  const std::string second = "second: {a mapping: with values longer than inline}\n";
  auto take = [](const std::string& text) {
    auto loaded = loader::load(text);
    EXPECT_TRUE(loaded.has_value());
    return std::move((*loaded)[0]); // the vector and its other owners go here
  };
  Document document = take(first);
  ASSERT_NE(document.arena, nullptr);
  EXPECT_EQ(document.arena.use_count(), 1);
  const Document expected = take(second);
  document = take(second); // moved in: the first tree and then its arena go
  EXPECT_EQ(document.root, expected.root);
  document = take(first);
  Document other = take(second);
  document = other; // copied in
  other = Document();
  EXPECT_EQ(document.root, expected.root);
  Document loaded = take(second);
  Node moved_out = std::move(loaded.root); // in `loaded`'s storage: read while it lives
  EXPECT_EQ(moved_out, expected.root);
}

TEST(DocumentDeathTest, LineIndexIsRequired) {
  Document document;
  EXPECT_DEATH((void)document.line_index(), "Document<Span> must have a LineIndex from the loader");
}

} // namespace
} // namespace yaml_parser
