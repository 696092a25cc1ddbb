// The loaded tree: `Node` (scalar, mapping, sequence or alias with exact spans), its optional
// extras `NodeMeta` (anchor, tag span), its attached comments (`NodeComments`) and `Document`.
// Copies are deep; only the static core-schema tag texts and a document's `LineIndex` are ever
// shared. Nothing here parses: the loader builds these trees, everything else reads them. Layout: a
// `Node` takes 32 bytes, so a mapping entry takes 64. Its first word holds the kind, the tag and
// the rarely present extras (`NodeProps`); scalar values and alias names are `Text` (short ones
// inline), a collection's children a `List` (one pointer; reads like a `std::vector`). A loaded
// tree keeps its lists and long texts in memory its `Document` holds (the source text and the
// `NodeArena`): a node taken out of a loaded document by a move lives only as long as that
// document; a copy lives on its own.
#pragma once

#include "yaml_parser/event.hpp"
#include "yaml_parser/list.hpp"
#include "yaml_parser/node_arena.hpp"
#include "yaml_parser/node_props.hpp"
#include "yaml_parser/pos.hpp"
#include "yaml_parser/tag_text.hpp"
#include "yaml_parser/text.hpp"
#include "yaml_parser/value_ptr.hpp"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace yaml_parser {

namespace detail {

/// The tag and extras of one alternative of `Node`, read and set through its `props` (an empty
/// base: it adds no bytes to the alternative).
template <class Self> struct PropsAccess {
  TagView tag() const { return self().props.tag(); }
  void set_tag(TagText tag) { self().props.set_tag(std::move(tag)); }
  /// nullptr when the node has no extras.
  const NodeMeta* meta() const { return self().props.meta(); }
  NodeMeta* meta() { return self().props.meta(); }
  NodeMeta& meta_or_emplace() { return self().props.meta_or_emplace(); }
  void set_meta(ValuePtr<NodeMeta> meta) { self().props.set_meta(std::move(meta)); }
  /// nullptr when the node has no attached comments.
  const NodeComments* comments() const { return self().props.comments(); }
  NodeComments& comments_or_emplace() { return self().props.comments_or_emplace(); }
  /// The base holds nothing: the alternative's own comparison compares `props`.
  friend bool operator==(const PropsAccess&, const PropsAccess&) { return true; }

private:
  const Self& self() const { return static_cast<const Self&>(*this); }
  Self& self() { return static_cast<Self&>(*this); }
};

} // namespace detail

/// A node of the tree: one of four alternatives, each 32 bytes with its kind, tag and extras in
/// its first word (`NodeProps`). Reads like a variant (`is`, `get`, `emplace`, `visit`).
class Node {
public:
  struct Scalar : detail::PropsAccess<Scalar> {
    NodeProps props{NodeKind::Scalar}; ///< kind, tag, extras: use `tag()`, `meta()`
    Text value;                        ///< decoded content (owned; `value.view()` for a view)
    ScalarStyle style;
    Span loc;
    friend bool operator==(const Scalar&, const Scalar&) = default;
  };
  struct Mapping : detail::PropsAccess<Mapping> {
    NodeProps props{NodeKind::Mapping};
    /// (key, value) pairs in source order, duplicate keys kept; `entries[i].first` is a key.
    List<std::pair<Node, Node>> entries;
    CollectionStyle style = CollectionStyle::Block;
    Span loc;
    friend bool operator==(const Mapping& a, const Mapping& b);
  };
  struct Sequence : detail::PropsAccess<Sequence> {
    NodeProps props{NodeKind::Sequence};
    List<Node> items; ///< in source order
    CollectionStyle style = CollectionStyle::Block;
    Span loc;
    friend bool operator==(const Sequence& a, const Sequence& b);
  };
  /// An alias has no tag and no anchor, only its attached comments.
  struct Alias : detail::PropsAccess<Alias> {
    NodeProps props{NodeKind::Alias};
    Text name; ///< without the "*"
    Span loc;

    Alias() = default;
    Alias(Text alias_name, Span span) : name(std::move(alias_name)), loc(span) {}
    /// Each with "#"; nullptr when there are none.
    const List<Text>* leading_comments() const;
    /// With its "#"; nullptr when there is none.
    const Text* trailing_comment() const;
    friend bool operator==(const Alias&, const Alias&) = default;
  };

private:
  // One switch for the const and the mutable node.
  template <class Self, class F> static decltype(auto) visit_node(Self& self, F& f) {
    switch (self.kind()) {
    case NodeKind::Scalar:
      return f(self.scalar_);
    case NodeKind::Mapping:
      return f(self.mapping_);
    case NodeKind::Sequence:
      return f(self.sequence_);
    case NodeKind::Alias:
      break;
    }
    return f(self.alias_);
  }

public:
  // Defined before their first use: the return type is deduced from the body.
  /// `f(alternative)` with the alternative this node holds.
  template <class F> decltype(auto) visit(F&& f) const { return visit_node(*this, f); }
  template <class F> decltype(auto) visit(F&& f) { return visit_node(*this, f); }

  Node() : scalar_() {}                         ///< an empty plain scalar
  Node(Scalar s) : scalar_(std::move(s)) {}     // NOLINT: an alternative converts implicitly
  Node(Mapping m) : mapping_(std::move(m)) {}   // NOLINT
  Node(Sequence s) : sequence_(std::move(s)) {} // NOLINT
  Node(Alias a) : alias_(std::move(a)) {}       // NOLINT
  Node(const Node& other) {
    other.visit([this](const auto& n) { construct(n); });
  }
  Node(Node&& other) noexcept {
    other.visit([this](auto& n) { construct(std::move(n)); });
  }
  // Through a temporary: the other node may live inside this one (a child).
  Node& operator=(const Node& other) {
    if (this != &other)
      replace(Node(other));
    return *this;
  }
  Node& operator=(Node&& other) noexcept {
    if (this != &other)
      replace(Node(std::move(other)));
    return *this;
  }
  ~Node() { destroy(); }

  NodeKind kind() const { return scalar_.props.kind(); }
  template <class T> bool is() const { return kind() == kind_of<T>(); }
  template <class T> const T* get() const { return is<T>() ? &member<T>() : nullptr; }
  template <class T> T* get() { return is<T>() ? &member<T>() : nullptr; }
  /// Makes the node a default `T`, built in place; returns it.
  template <class T> T& emplace() {
    destroy();
    construct(T{});
    return member<T>();
  }
  /// The node's span in the whole text (bytes, end exclusive).
  Span loc() const {
    return visit([](const auto& n) { return n.loc; });
  }
  /// Where the node's text begins: its anchor or tag when one is written before it, else `loc()`.
  std::uint32_t start_with_properties() const {
    std::uint32_t start = loc().start;
    if (const NodeMeta* m = meta()) {
      if (m->anchor_loc && m->anchor_loc->start < start)
        start = m->anchor_loc->start;
      if (m->tag_loc && m->tag_loc->start < start)
        start = m->tag_loc->start;
    }
    return start;
  }
  /// The tag (absent for aliases).
  TagView tag() const { return is<Alias>() ? TagView() : scalar_props().tag(); }
  /// The extras (nullptr for aliases and for a node without).
  const NodeMeta* meta() const { return is<Alias>() ? nullptr : scalar_props().meta(); }
  NodeMeta* meta() { return is<Alias>() ? nullptr : props().meta(); }
  /// The extras, created empty when absent (not for an alias, which has none).
  NodeMeta& meta_or_emplace() { return props().meta_or_emplace(); }
  /// Replaces the extras (absent: removes them).
  void set_meta(ValuePtr<NodeMeta> meta) { props().set_meta(std::move(meta)); }
  /// The attached comments; nullptr when there are none.
  const NodeComments* comments() const { return scalar_props().comments(); }
  /// The comments, created empty when absent, owned by the node.
  NodeComments& comments_or_emplace() { return props().comments_or_emplace(); }
  /// The same with a small block taken from `arena` when the node carries nothing else (see
  /// `NodeProps::comments_or_emplace`).
  NodeComments& comments_or_emplace(NodeArena& arena) { return props().comments_or_emplace(arena); }

  /// Deep equality of every field (spans, tags, metadata and comments included).
  friend bool operator==(const Node& a, const Node& b) {
    if (a.kind() != b.kind())
      return false;
    return a.visit(
        [&b](const auto& n) { return n == b.member<std::remove_cvref_t<decltype(n)>>(); });
  }

private:
  template <class T> static constexpr NodeKind kind_of() {
    if constexpr (std::is_same_v<T, Scalar>)
      return NodeKind::Scalar;
    else if constexpr (std::is_same_v<T, Mapping>)
      return NodeKind::Mapping;
    else if constexpr (std::is_same_v<T, Sequence>)
      return NodeKind::Sequence;
    else
      return NodeKind::Alias;
  }
  template <class T> const T& member() const {
    if constexpr (std::is_same_v<T, Scalar>)
      return scalar_;
    else if constexpr (std::is_same_v<T, Mapping>)
      return mapping_;
    else if constexpr (std::is_same_v<T, Sequence>)
      return sequence_;
    else
      return alias_;
  }
  template <class T> T& member() { return const_cast<T&>(std::as_const(*this).member<T>()); }
  // Every alternative begins with its `NodeProps`, so any of them reads it.
  const NodeProps& scalar_props() const { return scalar_.props; }
  NodeProps& props() { return scalar_.props; }

  template <class T> void construct(T&& value) {
    using U = std::remove_cvref_t<T>;
    new (&member<U>()) U(std::forward<T>(value));
  }
  void destroy() {
    visit([](auto& n) {
      using U = std::remove_cvref_t<decltype(n)>;
      n.~U();
    });
  }
  void replace(Node&& other) noexcept {
    destroy();
    other.visit([this](auto& n) { construct(std::move(n)); });
  }

  union {
    Scalar scalar_;
    Mapping mapping_;
    Sequence sequence_;
    Alias alias_;
  };
};

// Defined once `Node` is complete: comparing the children needs the whole type.
inline bool operator==(const Node::Mapping& a, const Node::Mapping& b) {
  return a.props == b.props && a.entries == b.entries && a.style == b.style && a.loc == b.loc;
}
inline bool operator==(const Node::Sequence& a, const Node::Sequence& b) {
  return a.props == b.props && a.items == b.items && a.style == b.style && a.loc == b.loc;
}

/// Whether `node` is a block mapping or block sequence with at least one child: a collection
/// whose children stand on lines of their own (an empty collection is written in flow style).
inline bool is_block_collection(const Node& node) {
  if (const auto* m = node.get<Node::Mapping>())
    return m->style == CollectionStyle::Block && !m->entries.empty();
  if (const auto* q = node.get<Node::Sequence>())
    return q->style == CollectionStyle::Block && !q->items.empty();
  return false;
}

static_assert(sizeof(Node) == 32, "a node must stay small: trees hold millions of them");
static_assert(std::is_standard_layout_v<Node::Scalar> && std::is_standard_layout_v<Node::Mapping> &&
                  std::is_standard_layout_v<Node::Sequence> &&
                  std::is_standard_layout_v<Node::Alias>,
              "the kind is read through whichever alternative: they must share their first word");

/// One loaded YAML document.
struct Document {
  /// Where the loader put the tree's lists and long decoded texts, shared by the documents of
  /// one load. Declared first, so that it outlives the root it holds. A copy of the document
  /// owns its copied tree and does not share it.
  std::shared_ptr<const NodeArena> arena;
  std::vector<TagDirective> tag_directives; ///< sorted by handle
  std::vector<std::string> comments;        ///< document-level comments, each with "#"
  Node root;
  /// Shared by every document of one text (reference counted); always set by the loader.
  std::shared_ptr<const LineIndex> shared_line_index;
  std::optional<YamlVersionNumber> version; ///< from %YAML
  bool explicit_start = false;              ///< began with "---"
  bool explicit_end = false;                ///< a "..." directly followed the root's events

  Document() = default;
  Document(const Document& other);
  Document(Document&& other) noexcept = default;
  /// The old root goes before the storage that held it.
  Document& operator=(const Document& other);
  Document& operator=(Document&& other) noexcept;
  ~Document() = default;

  /// The text's line index. A document without one is a programming error: the program stops.
  const LineIndex& line_index() const;
};

} // namespace yaml_parser
