// `NodeProps`: what a node carries besides its content and span, in one word: which alternative
// of `Node` it is, its tag, and its rarely present extras (`NodeMeta`: anchor, property spans,
// attached comments). Most nodes have a core-schema tag and nothing else; the word then points
// straight at the tag's static text and nothing is allocated. A node with an explicit tag or any
// extra owns one small block holding both; the loader takes the block of a node that only carries
// comments from the tree's `NodeArena` (a comment-heavy text would otherwise cost one allocation
// per commented node), and such a block, like an arena list, is destroyed but never freed by the
// node. Attached comments are texts of the source (or of the arena) where the loader made them.
// The low three bits of the word: the alternative (two bits) and whether the rest points at the
// owned block (else at a static tag text, or nowhere).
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
  std::optional<std::string> anchor;          ///< without the "&"
  std::optional<Span> anchor_loc;             ///< the anchor property as written
  std::optional<Span> tag_loc;                ///< the tag property as written
  std::optional<List<Text>> leading_comments; ///< own-line comments, each with "#"
  std::optional<Text> trailing_comment;       ///< with its "#"

  /// Absent when all five fields are absent (a present empty list counts as set), else `meta`.
  static ValuePtr<NodeMeta> unless_all_absent(NodeMeta meta);
  bool all_absent() const {
    return !anchor && !anchor_loc && !tag_loc && !leading_comments && !trailing_comment;
  }
  friend bool operator==(const NodeMeta&, const NodeMeta&) = default;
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
    if ((bits_ & kBlockBit) != 0)
      release();
  }

  NodeKind kind() const { return static_cast<NodeKind>(bits_ & kKindMask); }

  TagView tag() const {
    if (const Block* b = block())
      return TagView(b->tag);
    const std::string_view* fixed = fixed_tag();
    return fixed != nullptr ? TagView::fixed(fixed) : TagView();
  }
  void set_tag(TagText tag) {
    // Inline for the common case, which the loader meets at every node: no block, and a core
    // tag or none.
    if ((bits_ & kBlockBit) == 0 && (!tag.has_value() || tag.is_fixed())) {
      set_pointer(reinterpret_cast<std::uintptr_t>(tag.fixed_text()), false);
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
  /// The same, with a block created in `arena`, which must outlive this node and every node
  /// moved from it (a loaded tree's arena). Copies of the node own their block.
  NodeMeta& meta_or_emplace(NodeArena& arena);
  /// Replaces the extras (absent: removes them).
  void set_meta(ValuePtr<NodeMeta> meta);

  /// Equal tags and equal extras (the kind is the owner's to compare).
  friend bool operator==(const NodeProps& a, const NodeProps& b) {
    const NodeMeta* am = a.meta();
    const NodeMeta* bm = b.meta();
    return a.tag() == b.tag() && (am == nullptr) == (bm == nullptr) &&
           (am == nullptr || *am == *bm);
  }

private:
  // An explicit tag or extras: owned together in one allocation, so that the word stays one
  // pointer. The loader gives an explicit tag its extras anyway (the tag's span).
  struct Block {
    NodeMeta meta;
    TagText tag;
    bool has_meta = false;
    bool in_arena = false; ///< memory of a `NodeArena`: destroyed, never deleted
  };

  static constexpr std::uintptr_t kKindMask = 3;
  static constexpr std::uintptr_t kBlockBit = 4;
  static constexpr std::uintptr_t kFlagMask = 7;

  std::uintptr_t pointer() const { return bits_ & ~kFlagMask; }
  Block* block() const {
    return (bits_ & kBlockBit) != 0 ? reinterpret_cast<Block*>(pointer()) : nullptr;
  }
  /// The static text of a core tag held without a block; nullptr otherwise.
  const std::string_view* fixed_tag() const {
    return (bits_ & kBlockBit) == 0 ? reinterpret_cast<const std::string_view*>(pointer())
                                    : nullptr;
  }
  void set_pointer(std::uintptr_t pointer, bool is_block) {
    bits_ = pointer | (is_block ? kBlockBit : 0) | (bits_ & kKindMask);
  }
  /// `set_tag` with a block, or for an explicit tag.
  void set_tag_slow(TagText tag);
  Block& block_or_emplace();
  /// Drops the block when it holds no more than a static tag.
  void shrink();
  void release();
  /// Destroys `b` and gives back its memory unless an arena holds it.
  static void destroy(Block* b);
  void copy_from(const NodeProps& other);

  std::uintptr_t bits_;
};

} // namespace yaml_parser
