// The loaded tree: `Node` (scalar, mapping, sequence or alias with exact spans), its optional
// extras `NodeMeta` (anchor, tag span, attached comments) and `Document`. Copies are deep; only
// the static core-schema tag texts and a document's `LineIndex` are ever shared.
// Nothing here parses: the loader builds these trees, everything else reads them.
// Layout: a `Node` takes 48 bytes. Scalar values and alias names are `Text` (owned, short ones
// inline), a collection's children a `List` (one pointer; reads like a `std::vector`), and the
// rarely present extras sit behind one pointer (`ValuePtr`).
#pragma once

#include "yaml_parser/event.hpp"
#include "yaml_parser/list.hpp"
#include "yaml_parser/pos.hpp"
#include "yaml_parser/tag_text.hpp"
#include "yaml_parser/text.hpp"
#include "yaml_parser/value_ptr.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace yaml_parser {

/// Per-node extras; a node carries one only while at least one field is set.
struct NodeMeta {
  std::optional<std::string> anchor;                        ///< without the "&"
  std::optional<Span> anchor_loc;                           ///< the anchor property as written
  std::optional<Span> tag_loc;                              ///< the tag property as written
  std::optional<std::vector<std::string>> leading_comments; ///< own-line comments, each with "#"
  std::optional<std::string> trailing_comment;              ///< with its "#"

  /// Absent when all five fields are absent (a present empty list counts as set), else `meta`.
  static ValuePtr<NodeMeta> unless_all_absent(NodeMeta meta);
  bool all_absent() const {
    return !anchor && !anchor_loc && !tag_loc && !leading_comments && !trailing_comment;
  }
  friend bool operator==(const NodeMeta&, const NodeMeta&) = default;
};

struct Node {
  struct Scalar {
    Text value; ///< decoded content (owned; `value.view()` for a `std::string_view`)
    ScalarStyle style;
    TagText tag;
    Span loc;
    ValuePtr<NodeMeta> meta;
    friend bool operator==(const Scalar&, const Scalar&) = default;
  };
  struct Mapping {
    /// (key, value) pairs in source order, duplicate keys kept; `entries[i].first` is a key.
    List<std::pair<Node, Node>> entries;
    CollectionStyle style = CollectionStyle::Block;
    TagText tag;
    Span loc;
    ValuePtr<NodeMeta> meta;
    friend bool operator==(const Mapping& a, const Mapping& b);
  };
  struct Sequence {
    List<Node> items; ///< in source order
    CollectionStyle style = CollectionStyle::Block;
    TagText tag;
    Span loc;
    ValuePtr<NodeMeta> meta;
    friend bool operator==(const Sequence& a, const Sequence& b);
  };
  struct Alias {
    Text name; ///< without the "*"
    Span loc;
    ValuePtr<std::vector<std::string>> leading_comments; ///< each with "#"; never an empty list
    ValuePtr<std::string> trailing_comment;              ///< with its "#"
    friend bool operator==(const Alias&, const Alias&) = default;
  };

  /// Alternatives in declaration order.
  using Kind = std::variant<Scalar, Mapping, Sequence, Alias>;
  Kind kind;

  Node() = default;
  Node(Scalar s) : kind(std::move(s)) {}   // NOLINT: a variant is written as itself
  Node(Mapping m) : kind(std::move(m)) {}  // NOLINT
  Node(Sequence s) : kind(std::move(s)) {} // NOLINT
  Node(Alias a) : kind(std::move(a)) {}    // NOLINT

  template <class T> bool is() const { return std::holds_alternative<T>(kind); }
  template <class T> const T* get() const { return std::get_if<T>(&kind); }
  template <class T> T* get() { return std::get_if<T>(&kind); }

  /// The node's span in the whole text (bytes, end exclusive).
  Span loc() const;
  /// The tag (absent for aliases).
  const TagText* tag() const;
  /// The metadata pointer (nullptr for aliases, which keep their comments themselves).
  ValuePtr<NodeMeta>* meta();
  const ValuePtr<NodeMeta>* meta() const;

  /// Deep equality of every field (spans, tags, metadata and comments included).
  friend bool operator==(const Node& a, const Node& b) { return a.kind == b.kind; }
};

// Defined once `Node` is complete: comparing the children needs the whole type.
inline bool operator==(const Node::Mapping& a, const Node::Mapping& b) {
  return a.entries == b.entries && a.style == b.style && a.tag == b.tag && a.loc == b.loc &&
         a.meta == b.meta;
}
inline bool operator==(const Node::Sequence& a, const Node::Sequence& b) {
  return a.items == b.items && a.style == b.style && a.tag == b.tag && a.loc == b.loc &&
         a.meta == b.meta;
}

static_assert(sizeof(Node) <= 48, "a node must stay small: trees hold millions of them");

/// One loaded YAML document.
struct Document {
  std::vector<TagDirective> tag_directives; ///< sorted by handle
  std::vector<std::string> comments;        ///< document-level comments, each with "#"
  Node root;
  /// Shared by every document of one text (reference counted); always set by the loader.
  std::shared_ptr<const LineIndex> shared_line_index;
  std::optional<YamlVersionNumber> version; ///< from %YAML
  bool explicit_start = false;              ///< began with "---"
  bool explicit_end = false;                ///< a "..." directly followed the root's events

  /// The text's line index. A document without one is a programming error: the program stops.
  const LineIndex& line_index() const;
};

} // namespace yaml_parser
