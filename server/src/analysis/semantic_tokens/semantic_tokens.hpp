// Semantic tokens of a whole text in the protocol's relative encoding: keys, scalar values by
// kind, anchors, aliases, tags, comments and block-scalar indicators, typed by the legend in
// legend.hpp. Every token lies on one line, is at least one column long, and follows the one
// before it without overlap: a span over several lines (a multi-line scalar) gives one token per
// line it has text on. The protocol's encoding counts lines and columns and cuts tokens at line
// breaks, so it is made here, in one place (the encoder over the text's `LineIndex`, in its
// column unit), in the same pass that finds the tokens; the handler only writes the numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/semantic_tokens/legend.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace analysis::semantic_tokens {

/// A token before positions are worked out: bytes of the text and its type.
struct SpanToken {
  yaml_parser::Span span;
  TokenType type = TokenType::String;
  std::uint32_t modifiers = 0;
};

/// One token as the protocol counts it: 0-based line, start column and length in the unit of
/// the line index, type number and modifier bits.
struct RawToken {
  std::uint32_t line = 0;
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::uint32_t type = 0;
  std::uint32_t modifiers = 0;
  friend bool operator==(const RawToken&, const RawToken&) = default;
};

/// The tokens of the documents (loaded from the text of `index`) and of every comment of that
/// text, found by a fresh event parse, so a text that did not load (no documents) still gets its
/// comments up to its first syntax error. Sorted by position, on one line each, non-empty, never
/// overlapping. O(nodes + text + tokens x log tokens).
std::vector<RawToken> raw_tokens(const std::vector<yaml_parser::Document>& documents,
                                 const yaml_parser::LineIndex& index);

/// `raw_tokens` encoded relative to the token before (delta line; delta start on the same line,
/// else the start; length; type; modifiers): five numbers per token, nothing for no token.
std::vector<std::uint32_t> semantic_tokens(const std::vector<yaml_parser::Document>& documents,
                                           const yaml_parser::LineIndex& index);

/// Appends the tokens of `node` and its children in walk order (not sorted): an alias its span;
/// other nodes their anchor and tag, then a mapping's scalar keys as properties (with their
/// anchors and tags) and its values, a sequence's items, a scalar its value kind. Scalar tokens
/// end where the scalar's text ends (`common::scalar_content_end`); `index` is the line index of
/// the text the node was loaded from.
void collect_node_tokens(const yaml_parser::Node& node, std::vector<SpanToken>& tokens,
                         const yaml_parser::LineIndex& index);

/// The type of a plain scalar's value: keyword for "~", "null", "true", "false", "yes", "no",
/// "on" and "off" in any ASCII case, number for -?digits(.digits)?([eE][+-]?digits)?, else
/// string; none for a value of white space only. Blanks around the value are ignored.
std::optional<TokenType> plain_scalar_type(std::string_view value);

} // namespace analysis::semantic_tokens
