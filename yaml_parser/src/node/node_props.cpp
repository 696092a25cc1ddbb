#include "yaml_parser/node_props.hpp"

#include <new>
#include <utility>

namespace yaml_parser {

static_assert(alignof(std::string_view) >= 8 && alignof(std::max_align_t) >= 8,
              "the props word keeps three flag bits below its pointer");

ValuePtr<NodeMeta> NodeMeta::unless_all_absent(NodeMeta meta) {
  if (meta.all_absent())
    return {};
  return ValuePtr<NodeMeta>(std::move(meta));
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
    bits_ = (other.bits_ & ~kKindMask) | (bits_ & kKindMask);
    other.bits_ &= kKindMask;
  }
  return *this;
}

void NodeProps::copy_from(const NodeProps& other) {
  if (const Block* from = other.block()) {
    auto* copy = new Block(*from);
    copy->in_arena = false;
    set_pointer(reinterpret_cast<std::uintptr_t>(copy), true);
  } else {
    set_pointer(other.pointer(), false);
  }
}

void NodeProps::destroy(Block* b) {
  if (b == nullptr)
    return;
  if (b->in_arena)
    b->~Block();
  else
    delete b;
}

void NodeProps::release() {
  destroy(block());
  bits_ &= kKindMask;
}

void NodeProps::set_tag_slow(TagText tag) {
  if (Block* b = block()) {
    b->tag = std::move(tag);
    shrink();
  } else {
    block_or_emplace().tag = std::move(tag);
  }
}

NodeMeta& NodeProps::meta_or_emplace() {
  Block& b = block_or_emplace();
  b.has_meta = true;
  return b.meta;
}

NodeMeta& NodeProps::meta_or_emplace(NodeArena& arena) {
  Block* b = block();
  if (b == nullptr) {
    b = new (arena.allocate(sizeof(Block), alignof(Block))) Block;
    b->in_arena = true;
    if (const std::string_view* fixed = fixed_tag())
      b->tag = TagText::fixed(*fixed);
    set_pointer(reinterpret_cast<std::uintptr_t>(b), true);
  }
  b->has_meta = true;
  return b->meta;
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

NodeProps::Block& NodeProps::block_or_emplace() {
  if (Block* b = block())
    return *b;
  auto* b = new Block;
  if (const std::string_view* fixed = fixed_tag())
    b->tag = TagText::fixed(*fixed);
  set_pointer(reinterpret_cast<std::uintptr_t>(b), true);
  return *b;
}

void NodeProps::shrink() {
  Block* b = block();
  if (b == nullptr || b->has_meta || (b->tag.has_value() && !b->tag.is_fixed()))
    return;
  const std::string_view* fixed = b->tag.fixed_text();
  destroy(b);
  set_pointer(reinterpret_cast<std::uintptr_t>(fixed), false);
}

} // namespace yaml_parser
