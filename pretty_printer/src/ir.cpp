/*
 * Builds document nodes by bumping a pointer through large memory blocks, so a tree needs no heap
 * allocation per node. Nodes and child lists come from one region and text bytes from another.
 * Builders with children copy the handles first, then place a node pointing at them and return a
 * handle to it. When a block runs out, `grow` moves to the next kept block or allocates one.
 * `clear` rewinds both regions, and the next tree overwrites the old one.
 */
#include "pretty_printer/ir.hpp"

#include <algorithm>
#include <cstring>

namespace pretty_printer {
namespace {

// The two cases without payload exist once for every arena.
const DocNode hard_line_node{Doc::Kind::HardLine, 0, {nullptr}};
const DocNode line_node{Doc::Kind::Line, 0, {nullptr}};

/// The first block of a region; later ones double, so a large tree takes few blocks.
constexpr std::size_t kFirstBlock = std::size_t{16} << 10;

} // namespace

DocArena::DocArena() = default;
DocArena::~DocArena() = default;

void* DocArena::grow(Region& r, std::size_t bytes, std::size_t align) {
  while (true) {
    // A block kept from an earlier tree that is too small for this request is skipped.
    const std::size_t next = r.at == nullptr ? 0 : r.current + 1;
    if (next >= r.blocks.size()) {
      // Starting from half of `kFirstBlock` makes the doubling below give 16 KiB for the first
      // block, then 32 KiB, 64 KiB. Adding `align` to a larger request leaves room for padding, so
      // a new block fits it and the loop ends.
      const std::size_t last = r.sizes.empty() ? kFirstBlock / 2 : r.sizes.back();
      const std::size_t size = std::max(last * 2, bytes + align);
      r.blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
      r.sizes.push_back(size);
    }
    r.current = std::min(next, r.blocks.size() - 1);
    r.at = r.blocks[r.current].get();
    r.end = r.at + r.sizes[r.current];
    const auto p = (reinterpret_cast<std::uintptr_t>(r.at) + align - 1) & ~(align - 1);
    if (p + bytes <= reinterpret_cast<std::uintptr_t>(r.end)) {
      r.at = reinterpret_cast<std::byte*>(p + bytes);
      return reinterpret_cast<void*>(p);
    }
  }
}

Doc DocArena::text(std::string_view s) {
  char* chars = static_cast<char*>(take(chars_, s.size(), 1));
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!s.empty())
    std::memcpy(chars, s.data(), s.size());
  last_text_end_ = chars + s.size();
  return view(std::string_view(chars, s.size()));
}

Doc DocArena::append_text(Doc a, std::string_view b) {
  const std::string_view head = a.text();
  // The latest text grows in place when its block has room for `b`.
  if (!head.empty() && head.data() + head.size() == last_text_end_ &&
      last_text_end_ == reinterpret_cast<const char*>(chars_.at) &&
      b.size() <= static_cast<std::size_t>(chars_.end - chars_.at)) {
    // With alignment 1 the new bytes land directly behind `head`, so both read as one text. `a`
    // keeps its own shorter length; a second append to it finds `last_text_end_` moved on and
    // copies instead.
    char* at = static_cast<char*>(take(chars_, b.size(), 1));
    if (!b.empty())
      std::memcpy(at, b.data(), b.size());
    last_text_end_ = at + b.size();
    return view(std::string_view(head.data(), head.size() + b.size()));
  }
  char* chars = static_cast<char*>(take(chars_, head.size() + b.size(), 1));
  if (!head.empty())
    std::memcpy(chars, head.data(), head.size());
  if (!b.empty())
    std::memcpy(chars + head.size(), b.data(), b.size());
  last_text_end_ = chars + head.size() + b.size();
  return view(std::string_view(chars, head.size() + b.size()));
}

// The node is static, so this handle stays valid across `clear`.
Doc DocArena::hard_line() { return Doc(&hard_line_node); }

Doc DocArena::line() { return Doc(&line_node); }

Doc DocArena::boxed(Doc::Kind kind, Doc doc) {
  Doc* child = static_cast<Doc*>(take(nodes_, sizeof(Doc), alignof(Doc)));
  *child = doc;
  DocNode* n = node();
  n->kind = kind;
  n->size = 1;
  n->docs = child;
  return Doc(n);
}

Doc DocArena::indent(Doc doc) { return boxed(Doc::Kind::Indent, doc); }

Doc DocArena::group(Doc doc) { return boxed(Doc::Kind::Group, doc); }

Doc DocArena::flat_alt(Doc flat, Doc broken) {
  Doc* children = static_cast<Doc*>(take(nodes_, 2 * sizeof(Doc), alignof(Doc)));
  children[0] = flat;
  children[1] = broken;
  DocNode* n = node();
  n->kind = Doc::Kind::FlatAlt;
  n->size = 2;
  n->docs = children;
  return Doc(n);
}

Doc DocArena::soft_line() { return flat_alt(Doc(), line()); }

Doc DocArena::concat(std::span<const Doc> parts) {
  if (parts.empty())
    return Doc();
  Doc* copy = static_cast<Doc*>(take(nodes_, parts.size() * sizeof(Doc), alignof(Doc)));
  std::copy(parts.begin(), parts.end(), copy);
  DocNode* n = node();
  n->kind = Doc::Kind::Concat;
  n->size = static_cast<std::uint32_t>(parts.size());
  n->docs = copy;
  return Doc(n);
}

Doc DocArena::join(Doc separator, std::span<const Doc> docs) {
  if (docs.empty())
    return Doc();
  // Documents take the even slots and separators the odd ones: three documents give five parts,
  // with separators at 1 and 3.
  const std::size_t count = docs.size() * 2 - 1;
  Doc* parts = static_cast<Doc*>(take(nodes_, count * sizeof(Doc), alignof(Doc)));
  for (std::size_t i = 0; i < docs.size(); ++i) {
    if (i > 0)
      parts[2 * i - 1] = separator;
    parts[2 * i] = docs[i];
  }
  DocNode* n = node();
  n->kind = Doc::Kind::Concat;
  n->size = static_cast<std::uint32_t>(count);
  n->docs = parts;
  return Doc(n);
}

void DocArena::clear() {
  // Only the first block is made current again; `grow` walks through the later ones in order as
  // the new tree fills them.
  for (Region* r : {&nodes_, &chars_}) {
    r->current = 0;
    r->at = r->blocks.empty() ? nullptr : r->blocks[0].get();
    r->end = r->blocks.empty() ? nullptr : r->at + r->sizes[0];
  }
  last_text_end_ = nullptr;
}

std::size_t DocArena::capacity() const {
  std::size_t total = 0;
  for (const Region* r : {&nodes_, &chars_})
    for (std::size_t s : r->sizes)
      total += s;
  return total;
}

} // namespace pretty_printer
