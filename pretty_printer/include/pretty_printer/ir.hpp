// The document IR: a tree of texts, line breaks, indentation and groups that the printer lays out
// for a target width. Nodes live in a `DocArena` and never change once built; a `Doc` is a
// pointer-sized handle to one, so a subtree may be used in several places (a separator, say) and
// building or dropping a tree allocates nothing per node. The arena frees them all at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace pretty_printer {

struct DocNode;

/// A handle to an immutable node of a `DocArena`, valid until that arena is cleared or goes
/// away. Copying it copies the handle, not the tree. A default `Doc` is an empty concatenation.
class Doc {
public:
  enum class Kind : std::uint8_t {
    Text,     ///< printed verbatim; holds no line break (the column advances by its bytes)
    HardLine, ///< an unconditional line break followed by the current indentation
    Line,     ///< one space when its group is flat, a line break with indentation when broken
    Indent,   ///< the child one level deeper (affects only the line breaks inside it)
    Group,    ///< the child flat when it fits the rest of the line, otherwise broken
    Concat,   ///< the parts one after another
    FlatAlt,  ///< `flat()` printed in flat mode, `broken()` in break mode
  };

  Doc() = default;

  Kind kind() const;
  /// A Text's bytes; empty for any other kind.
  std::string_view text() const;
  /// A Concat's parts; empty for any other kind.
  std::span<const Doc> parts() const;
  /// An Indent's or a Group's child; the flat child of a FlatAlt.
  Doc child() const;
  /// A FlatAlt's broken child.
  Doc broken() const;
  /// An empty Concat: prints nothing.
  bool is_empty() const { return kind() == Kind::Concat && parts().empty(); }

private:
  friend class DocArena;
  explicit Doc(const DocNode* node) : node_(node) {}
  const DocNode* node_ = nullptr;
};

/// Where the nodes of one or more `Doc` trees live: memory taken in large blocks and handed out
/// in order, so a tree costs a few bump steps per node instead of a heap allocation per node and
/// string. `clear` forgets every node but keeps the blocks, so a caller that builds one tree after
/// another (a document at a time) reuses the same memory. Not thread-safe; not copyable.
class DocArena {
public:
  DocArena();
  ~DocArena();
  DocArena(const DocArena&) = delete;
  DocArena& operator=(const DocArena&) = delete;

  /// A text holding a copy of `s` (no line break in it).
  Doc text(std::string_view s);
  /// A text that refers to `s` without a copy: `s` must outlive every printing of the doc (the
  /// source text, a string literal).
  Doc view(std::string_view s);
  /// `a` followed by `b` as one text (`a` must be a text): no copy of `a` when it is the arena's
  /// latest text.
  Doc append_text(Doc a, std::string_view b);
  static Doc hard_line();
  static Doc line();
  Doc indent(Doc doc);
  Doc group(Doc doc);
  Doc flat_alt(Doc flat, Doc broken);
  /// Nothing when flat, a line break when broken.
  Doc soft_line();
  /// The parts in order (copied into the arena: `parts` may be a reused buffer).
  Doc concat(std::span<const Doc> parts);
  Doc concat(std::initializer_list<Doc> parts) {
    return concat(std::span<const Doc>(parts.begin(), parts.size()));
  }
  /// d1, sep, d2, sep, ..., dn as one concatenation; `separator` is shared, not copied.
  Doc join(Doc separator, std::span<const Doc> docs);

  /// Forgets every node built so far (their handles become invalid) and keeps the memory.
  void clear();
  /// Bytes of memory the arena holds.
  std::size_t capacity() const;

private:
  struct Region {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::vector<std::size_t> sizes;
    std::size_t current = 0; ///< the block being filled
    std::byte* at = nullptr; ///< its next free byte (none before the first block)
    std::byte* end = nullptr;
  };
  /// `bytes` aligned to `align` (a power of two) from `r`: a bump of `at` unless the block is full.
  static void* take(Region& r, std::size_t bytes, std::size_t align) {
    const auto p = (reinterpret_cast<std::uintptr_t>(r.at) + align - 1) & ~(align - 1);
    if (r.at != nullptr && p + bytes <= reinterpret_cast<std::uintptr_t>(r.end)) {
      r.at = reinterpret_cast<std::byte*>(p + bytes);
      return reinterpret_cast<void*>(p);
    }
    return grow(r, bytes, align);
  }
  /// The same from the next block kept from an earlier tree, or from a new one.
  static void* grow(Region& r, std::size_t bytes, std::size_t align);
  DocNode* node();
  Doc boxed(Doc::Kind kind, Doc doc);

  Region nodes_; ///< nodes and part lists
  Region chars_; ///< text bytes, kept apart so that the latest text can grow in place
  const char* last_text_end_ = nullptr;
};

/// The node behind a `Doc` (16 bytes); built only by `DocArena`.
struct DocNode {
  Doc::Kind kind;
  std::uint32_t size; ///< Text: bytes; Concat: parts
  union {
    const char* chars; ///< Text
    const Doc* docs;   ///< Concat: `size` parts; Indent, Group: one child; FlatAlt: flat, broken
  };
};

inline DocNode* DocArena::node() {
  return static_cast<DocNode*>(take(nodes_, sizeof(DocNode), alignof(DocNode)));
}
inline Doc DocArena::view(std::string_view s) {
  DocNode* n = node();
  n->kind = Doc::Kind::Text;
  n->size = static_cast<std::uint32_t>(s.size());
  n->chars = s.data();
  return Doc(n);
}

inline Doc::Kind Doc::kind() const { return node_ == nullptr ? Kind::Concat : node_->kind; }
inline std::string_view Doc::text() const {
  return kind() == Kind::Text ? std::string_view(node_->chars, node_->size) : std::string_view();
}
inline std::span<const Doc> Doc::parts() const {
  return kind() == Kind::Concat && node_ != nullptr ? std::span<const Doc>(node_->docs, node_->size)
                                                    : std::span<const Doc>();
}
inline Doc Doc::child() const {
  const Kind k = kind();
  return k == Kind::Indent || k == Kind::Group || k == Kind::FlatAlt ? node_->docs[0] : Doc();
}
inline Doc Doc::broken() const { return kind() == Kind::FlatAlt ? node_->docs[1] : Doc(); }

} // namespace pretty_printer
