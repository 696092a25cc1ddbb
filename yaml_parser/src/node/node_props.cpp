/*
 * Keeps a node's tag, extras and comments behind one word, `bits_`. The word refers to a fixed tag
 * text, an owned heap `Block`, or a `CommentsBlock` in an arena. Setters move to a `Block` when
 * the present form cannot hold the value, and `shrink` returns to the bare tag when nothing else
 * needs the block. Assignment and release keep the bits under `kKindMask`.
 */
#include "yaml_parser/node_props.hpp"

#include <new>
#include <utility>

namespace yaml_parser {

static_assert(alignof(std::string_view) >= 8 && alignof(std::max_align_t) >= 8,
              "the props word keeps three flag bits below a tag text's address");
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16,
              "an owned block must be 16-byte aligned without an aligned new");

ValuePtr<NodeMeta> NodeMeta::unless_all_absent(NodeMeta meta) {
  if (meta.all_absent())
    return {};
  return ValuePtr<NodeMeta>(std::move(meta));
}

bool operator==(const NodeProps& a, const NodeProps& b) {
  const NodeMeta* am = a.meta();
  const NodeMeta* bm = b.meta();
  const NodeComments* ac = a.comments();
  const NodeComments* bc = b.comments();
  // Compares contents, not storage form. Presence is compared first, so `*bm` and `*bc` are read
  // only when both sides exist.
  return a.tag() == b.tag() && (am == nullptr) == (bm == nullptr) &&
         (am == nullptr || *am == *bm) && (ac == nullptr) == (bc == nullptr) &&
         (ac == nullptr || *ac == *bc);
}

NodeProps::NodeProps(const NodeProps& other) : bits_(other.bits_ & kKindMask) { copy_from(other); }

NodeProps& NodeProps::operator=(const NodeProps& other) {
  if (this != &other) {
    NodeProps copy(other);
    *this = std::move(copy);
  }
  return *this;
}

NodeProps& NodeProps::operator=(NodeProps&& other) noexcept {
  if (this != &other) {
    release();
    // Takes over the other's address and remaining flags but keeps this node's own kind bits.
    // Clearing the source next leaves the block with one owner.
    bits_ = (other.bits_ & ~kKindMask) | (bits_ & kKindMask);
    other.bits_ &= kKindMask;
  }
  return *this;
}

void NodeProps::copy_from(const NodeProps& other) {
  if (const Block* from = other.block()) {
    set_block(new Block(*from));
  } else if (const CommentsBlock* from = other.comments_block()) {
    // A copy owns its memory: the arena's small block becomes an owned one.
    auto* copy = new Block;
    copy->comments = from->comments;
    if (from->fixed_tag != nullptr)
      copy->tag = TagText::fixed(*from->fixed_tag);
    set_block(copy);
  } else {
    set_fixed_tag(other.fixed_tag());
  }
}

// An arena block gets only its destructor call, which frees what its comments own; its memory
// belongs to the arena and must not be deleted.
void NodeProps::release() {
  if (Block* b = block())
    delete b;
  else if (CommentsBlock* c = comments_block())
    c->~CommentsBlock();
  bits_ &= kKindMask;
}

void NodeProps::set_tag_slow(TagText tag) {
  if (Block* b = block()) {
    b->tag = std::move(tag);
    shrink();
  } else if (CommentsBlock* c = comments_block(); c != nullptr && (!tag || tag.is_fixed())) {
    c->fixed_tag = tag.fixed_text();
  } else {
    block_or_emplace().tag = std::move(tag);
  }
}

NodeMeta& NodeProps::meta_or_emplace() {
  Block& b = block_or_emplace();
  b.has_meta = true;
  return b.meta;
}

void NodeProps::set_meta(ValuePtr<NodeMeta> meta) {
  if (!meta.has_value()) {
    if (Block* b = block()) {
      b->meta = NodeMeta();
      b->has_meta = false;
      shrink();
    }
    return;
  }
  Block& b = block_or_emplace();
  b.meta = std::move(*meta);
  b.has_meta = true;
}

NodeComments& NodeProps::comments_or_emplace() { return block_or_emplace().comments; }

NodeComments& NodeProps::comments_or_emplace(NodeArena& arena) {
  if (CommentsBlock* c = comments_block())
    return c->comments;
  if (Block* b = block())
    return b->comments;
  // Read before `set_comments_block` replaces the word that holds it.
  const std::string_view* fixed = fixed_tag();
  auto* c = new (arena.allocate(sizeof(CommentsBlock), alignof(CommentsBlock))) CommentsBlock;
  c->fixed_tag = fixed;
  set_comments_block(c);
  return c->comments;
}

// Converting an arena block ends its life, so earlier references to its comments become invalid.
NodeProps::Block& NodeProps::block_or_emplace() {
  if (Block* b = block())
    return *b;
  auto* b = new Block;
  if (CommentsBlock* c = comments_block()) {
    // The arena's block stays where it is (the arena frees it); its lists and texts move.
    b->comments = std::move(c->comments);
    if (c->fixed_tag != nullptr)
      b->tag = TagText::fixed(*c->fixed_tag);
    c->~CommentsBlock();
  } else if (const std::string_view* fixed = fixed_tag()) {
    b->tag = TagText::fixed(*fixed);
  }
  set_block(b);
  return *b;
}

// Deletes the block once it has no extras, no comments and no tag text of its own; references into
// it end here.
void NodeProps::shrink() {
  Block* b = block();
  if (b == nullptr || b->has_meta || !b->comments.empty() ||
      (b->tag.has_value() && !b->tag.is_fixed()))
    return;
  // Fetched before the delete; the text it points to lies outside the block.
  const std::string_view* fixed = b->tag.fixed_text();
  delete b;
  set_fixed_tag(fixed);
}

} // namespace yaml_parser
