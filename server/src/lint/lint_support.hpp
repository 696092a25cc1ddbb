// What every lint check shares: the one depth-guarded tree walk, the shortening of names in
// messages, and the range of a diagnostic kept on the line where its node starts.
// Internal to the checks; callers of `lint` do not need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "lsp_types/basic.hpp"
#include "lsp_types/diagnostic.hpp"
#include "lsp_types/position.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace lint {

/// Levels below a document root (the root is level 0) that the checks examine; deeper nodes are
/// skipped silently. Independent of the loader's nesting limit.
inline constexpr std::size_t kMaxLintDepth = 100;

/// The walk under one node, shared by every check so that the depth limit lives in one place.
/// `visit(node, down)` is called for each node no deeper than `kMaxLintDepth`; the visit chooses
/// which children to enter, and when, through `down` (`down(child)` for one child,
/// `down.children(node)` for all of them in document order). A child past the limit is skipped
/// silently, so a visit never tests the depth itself.
template <class Visit> class TreeWalk {
public:
  /// The way from one visited node to its children, one level below it.
  class Down {
  public:
    /// The level of the visited node (0 for a document root).
    std::size_t depth() const { return depth_; }

    /// Walks `child` one level below the visited node.
    void operator()(const yaml_parser::Node& child) const { walk_.walk(child, depth_ + 1); }

    /// Walks every child of `node`: for a mapping each key and then its value, entry by entry;
    /// for a sequence each item. Nothing for a scalar or an alias.
    void children(const yaml_parser::Node& node) const {
      if (const auto* mapping = node.get<yaml_parser::Node::Mapping>()) {
        for (const auto& [key, value] : mapping->entries) {
          (*this)(key);
          (*this)(value);
        }
      } else if (const auto* sequence = node.get<yaml_parser::Node::Sequence>()) {
        for (const auto& item : sequence->items)
          (*this)(item);
      }
    }

  private:
    friend TreeWalk;
    Down(const TreeWalk& walk, std::size_t depth) : walk_(walk), depth_(depth) {}

    const TreeWalk& walk_;
    std::size_t depth_;
  };

  explicit TreeWalk(Visit& visit) : visit_(visit) {}

  /// Visits `node`, which sits `depth` levels below its document root; nothing past the limit.
  void walk(const yaml_parser::Node& node, std::size_t depth) const {
    if (depth > kMaxLintDepth)
      return;
    visit_(node, Down(*this, depth));
  }

private:
  Visit& visit_;
};

/// Walks `node` at level `depth` with `visit(const Node&, const auto& down)`; see `TreeWalk`.
/// Recursion is bounded by the depth limit, whatever the tree.
template <class Visit>
void walk_tree(const yaml_parser::Node& node, std::size_t depth, Visit&& visit) {
  TreeWalk<std::remove_reference_t<Visit>>(visit).walk(node, depth);
}

/// A node one check reports, found by the one walk of `lint` and turned into its diagnostic once
/// the walk is done: each check's findings are kept in their own list, in the order the check
/// meets them, so the diagnostics come out check after check as if each check walked alone.
struct Finding {
  const yaml_parser::Node* node;
  /// The place of the node's document in the list of documents.
  std::uint32_t document;
};

/// The prefix every standard YAML 1.2 tag starts with (18 bytes, through the colon after the year).
inline constexpr std::string_view kStandardTagPrefix = "tag:yaml.org,2002:";
/// The core-schema tag of empty, "~" and "null"-like plain scalars.
inline constexpr std::string_view kCoreNullTag = "tag:yaml.org,2002:null";

/// Names longer than this many bytes are shortened in messages.
inline constexpr std::size_t kMaxNameBytes = 100;
/// How many characters (Unicode scalar values) a shortened name keeps before "...".
inline constexpr std::size_t kShortenedNameChars = 100;

/// `name` when it has at most 100 bytes, else its first 100 characters (all of them when it has
/// fewer) followed by "...". Allocates the result.
std::string shorten_name(std::string_view name);

/// From the start of `span` to the column of its end placed on the start's line; the end
/// character is never before the start character (a key over several lines would otherwise end
/// before it starts). Columns in Unicode scalar values.
lsp_types::Range single_line_range(const yaml_parser::LineIndex& index, yaml_parser::Span span);
/// The same through a cursor, for the checks that find their nodes in text order.
lsp_types::Range single_line_range(lsp_types::PositionCursor& cursor, yaml_parser::Span span);

/// An LSP severity number (1 Error, 2 Warning, 3 Information) as the enumeration.
lsp_types::DiagnosticSeverity severity_of(std::uint32_t severity);

} // namespace lint
