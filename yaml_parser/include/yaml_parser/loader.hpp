// The loader: turns one whole text into its `Document`s of `Node`s through the event stream,
// with anchors, resolved tags and attached comments, under its own nesting and anchor limits.
// The first problem of any kind ends the load with one `LoadError` and no documents. No state
// survives a call; no input or output.
#pragma once

#include "yaml_parser/load_error.hpp"
#include "yaml_parser/loader_limits.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/schema.hpp"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace yaml_parser {

/// Loader settings.
struct Loader {
  std::size_t max_nesting_depth = loader::kMaxNestingDepth; ///< collections open at once
  std::size_t max_anchors = loader::kMaxAnchors;            ///< distinct names per document
  std::size_t max_expanded_nodes = loader::kMaxExpandedNodes;
  ScalarSchema scalar_schema = ScalarSchema::Core;
  /// Replace each alias by a copy of its anchored node (no caller in the server does).
  bool expand_aliases = false;

  /// The documents of `text` (whole UTF-8 text), in text order, all sharing one `LineIndex`.
  /// A text without documents gives an empty list. Cost: one pass of the event stream, one
  /// copy of the text (inside the line index), the tree.
  LoadResult load(std::string_view text) const;
  /// The same over the text of a line index the caller already built (and shares): the
  /// documents get that index, and the text is not copied.
  LoadResult load(std::shared_ptr<const LineIndex> line_index) const;
};

namespace loader {

/// `Loader::load` with the default settings (nesting 512, 10000 anchors, Core schema, aliases
/// kept as alias nodes).
LoadResult load(std::string_view text);

} // namespace loader
} // namespace yaml_parser
