// `NodeProps`: what a node carries besides its content and span, in one word: which alternative
// of `Node` it is, its tag, its rarely present extras (`NodeMeta`: anchor, property spans) and
// the comments the loader attached to it (`NodeComments`). Most nodes have a core-schema tag and
// nothing else; the word then points straight at the tag's static text and nothing is allocated.
// A node with an explicit tag or any extra owns one small block holding all of it. A node of a
// loaded tree that carries only comments (the common case in a commented text) gets a 32-byte
// block from the tree's `NodeArena` instead: its comments and its core tag, nothing else, so a
// comment-heavy text costs neither an allocation nor a large block per commented node. Such a
// block, like an arena list, is destroyed but never freed by the node; setting anything more on
// the node moves its comments into an owned block. Attached comments are texts of the source (or
// of the arena) where the loader made them.
// The low bits of the word: the alternative (two bits), whether the rest points at a block (else
// at a static tag text, or nowhere), and which kind of block.
#pragma once

#include "yaml_parser/list.hpp"
#include "yaml_parser/node_arena.hpp"
#include "yaml_parser/pos.hpp"
#include "yaml_parser/tag_text.hpp"
#include "yaml_parser/text.hpp"
#include "yaml_parser/value_ptr.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yaml_parser {

/// The alternatives of a `Node`, in declaration order.
enum class NodeKind : std::uint8_t { Scalar = 0, Mapping = 1, Sequence = 2, Alias = 3 };

/// Per-node extras; a node carries one only while at least one field is set.
struct NodeMeta {
  std::optional<std::string> anchor; ///< without the "&"
  std::optional<Span> anchor_loc;    ///< the anchor property as written
  std::optional<Span> tag_loc;       ///< the tag property as written

  /// Absent when all three fields are absent, else `meta`.
  static ValuePtr<NodeMeta> unless_all_absent(NodeMeta meta);
  bool all_absent() const { return !anchor && !anchor_loc && !tag_loc; }
  friend bool operator==(const NodeMeta&, const NodeMeta&) = default;
};

/// The comments attached to a node. A node has them only while one is set (`NodeProps::comments`
/// answers nullptr otherwise); a comment is never empty, as it holds its "#".
struct NodeComments {
  List<Text> leading; ///< own-line comments before the node, each with "#"; empty: none
  Text trailing;      ///< the comment after the node on its line, with "#"; empty: none

  bool empty() const { return leading.empty() && trailing.empty(); }
  friend bool operator==(const NodeComments&, const NodeComments&) = default;
};

class NodeProps {
public:
  /// No tag and no extras.
  explicit NodeProps(NodeKind kind) noexcept : bits_(static_cast<std::uintptr_t>(kind)) {}
  NodeProps(const NodeProps& other);
  /// Takes the tag and the extras; `other` keeps its kind and nothing else.
  NodeProps(NodeProps&& other) noexcept : bits_(other.bits_) { other.bits_ &= kKindMask; }
  /// Assignments take the tag and the extras and keep this object's kind.
  NodeProps& operator=(const NodeProps& other);
  NodeProps& operator=(NodeProps&& other) noexcept;
  ~NodeProps() {
    if (has_block())
      release();
  }

  NodeKind kind() const { return static_cast<NodeKind>(bits_ & kKindMask); }

  TagView tag() const {
    if (const Block* b = block())
      return TagView(b->tag);
    const std::string_view* fixed =
        has_comments_block() ? comments_block()->fixed_tag : fixed_tag();
    return fixed != nullptr ? TagView::fixed(fixed) : TagView();
  }
  void set_tag(TagText tag) {
    // Inline for the common case, which the loader meets at every node: no block, and a core
    // tag or none.
    if (!has_block() && (!tag.has_value() || tag.is_fixed())) {
      set_fixed_tag(tag.fixed_text());
      return;
    }
    set_tag_slow(std::move(tag));
  }

  /// The extras; nullptr when the node has none.
  const NodeMeta* meta() const {
    const Block* b = block();
    return b != nullptr && b->has_meta ? &b->meta : nullptr;
  }
  NodeMeta* meta() {
    Block* b = block();
    return b != nullptr && b->has_meta ? &b->meta : nullptr;
  }
  /// The extras, created empty when absent.
  NodeMeta& meta_or_emplace();
  /// Replaces the extras (absent: removes them).
  void set_meta(ValuePtr<NodeMeta> meta);

  /// The attached comments; nullptr when the node has none.
  const NodeComments* comments() const {
    if (const CommentsBlock* c = comments_block())
      return &c->comments;
    const Block* b = block();
    return b != nullptr && !b->comments.empty() ? &b->comments : nullptr;
  }
  /// The comments, created empty when absent, in a block the node owns.
  NodeComments& comments_or_emplace();
  /// The same for a node that carries nothing else yet: its comments and core tag then go in a
  /// small block of `arena`, which must outlive this node and every node moved from it (a loaded
  /// tree's arena). Copies of the node own their block.
  NodeComments& comments_or_emplace(NodeArena& arena);

  /// Equal tags, equal extras and equal comments (the kind is the owner's to compare).
  friend bool operator==(const NodeProps& a, const NodeProps& b);

private:
  // An explicit tag, extras or comments of a node outside a loaded tree: owned together in one
  // allocation, so that the word stays one pointer. The loader gives an explicit tag its extras
  // anyway (the tag's span).
  struct alignas(16) Block {
    NodeMeta meta;
    NodeComments comments;
    TagText tag;
    bool has_meta = false;
  };
  // The comments of a node of a loaded tree that has no extras and at most a core tag: memory
  // of the tree's `NodeArena`, destroyed, never deleted.
  struct alignas(16) CommentsBlock {
    NodeComments comments;
    const std::string_view* fixed_tag = nullptr; ///< the core tag's static text, or none
  };

  static constexpr std::uintptr_t kKindMask = 3;
  static constexpr std::uintptr_t kBlockBit = 4;
  /// With `kBlockBit`: the block is a `CommentsBlock`. Both blocks are 16-byte aligned; without
  /// `kBlockBit` the bit belongs to the static tag text's address.
  static constexpr std::uintptr_t kCommentsBit = 8;
  static constexpr std::uintptr_t kBlockFlags = kKindMask | kBlockBit | kCommentsBit;

  bool has_block() const { return (bits_ & kBlockBit) != 0; }
  bool has_comments_block() const {
    return (bits_ & (kBlockBit | kCommentsBit)) == (kBlockBit | kCommentsBit);
  }
  Block* block() const {
    return has_block() && !has_comments_block() ? reinterpret_cast<Block*>(bits_ & ~kBlockFlags)
                                                : nullptr;
  }
  CommentsBlock* comments_block() const {
    return has_comments_block() ? reinterpret_cast<CommentsBlock*>(bits_ & ~kBlockFlags) : nullptr;
  }
  /// The static text of a core tag held without a block; nullptr otherwise.
  const std::string_view* fixed_tag() const {
    return has_block()
               ? nullptr
               : reinterpret_cast<const std::string_view*>(bits_ & ~(kKindMask | kBlockBit));
  }
  void set_fixed_tag(const std::string_view* text) {
    bits_ = reinterpret_cast<std::uintptr_t>(text) | (bits_ & kKindMask);
  }
  void set_block(Block* b) {
    bits_ = reinterpret_cast<std::uintptr_t>(b) | kBlockBit | (bits_ & kKindMask);
  }
  void set_comments_block(CommentsBlock* c) {
    bits_ = reinterpret_cast<std::uintptr_t>(c) | kBlockBit | kCommentsBit | (bits_ & kKindMask);
  }
  /// `set_tag` with a block, or for an explicit tag.
  void set_tag_slow(TagText tag);
  /// The owned block, made first (taking over an arena block's comments) when there is none.
  Block& block_or_emplace();
  /// Drops the owned block when it holds no more than a static tag.
  void shrink();
  void release();
  void copy_from(const NodeProps& other);

  std::uintptr_t bits_;
};

} // namespace yaml_parser
