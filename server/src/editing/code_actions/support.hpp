// What the code actions share: a walk of the tree that knows where each node stands, property
// clearing for the node copies that are printed, and `checked_action`, the safety net every
// action passes before it is offered.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editing/code_actions/code_actions.hpp"

namespace editing::code_actions::support {

/// Where a node stands in its document.
struct Place {
  enum Kind : std::uint8_t { Root, Key, Value, Item } kind = Root;
  const yaml_parser::Node* parent = nullptr; ///< the mapping or sequence holding it
  const yaml_parser::Node* key = nullptr;    ///< for a value: its key
  bool in_flow = false;                      ///< some ancestor is a flow collection
};

/// Visits every node of every document depth first (a mapping's key before its value), until
/// `visit(node, place)` answers true; answers whether it did.
bool walk(const std::vector<yaml_parser::Document>& documents,
          const std::function<bool(const yaml_parser::Node&, const Place&)>& visit);

/// Removes the anchor, the tag as written and their positions from a node copy (comments stay,
/// though printing drops them); the resolved tag stays.
void clear_properties(yaml_parser::Node& node);

/// 0-based line of a byte offset.
std::uint32_t line_of(const yaml_parser::LineIndex& index, std::uint32_t offset);
/// Bytes between the start of the offset's line and the offset: the number of spaces that put
/// printed text under it (what comes before a block node's start is ASCII indentation).
std::uint32_t byte_column(const yaml_parser::LineIndex& index, std::uint32_t offset);

/// Whether the text changes as the action says it does: the edited text loads; without a target
/// it holds the same data, with a target the same data once `change` has been applied to the
/// original's target node; and, when `keep_comments`, the same comments.
struct Expectation {
  const yaml_parser::Node* target = nullptr;
  std::function<void(yaml_parser::Node&)> change;
  bool keep_comments = true;
};

/// The action with one edit replacing bytes [start, end) by `new_text`, or none when the edited
/// text fails `expect`.
std::optional<CodeAction> checked_action(const Context& context, std::string title,
                                         std::string_view kind,
                                         const lsp_types::Diagnostic* diagnostic,
                                         std::uint32_t start, std::uint32_t end,
                                         std::string new_text, const Expectation& expect);

/// A copy of `scalar` with a new value, style and resolved tag, properties cleared.
yaml_parser::Node rewritten(const yaml_parser::Node& scalar, std::string_view value,
                            yaml_parser::ScalarStyle style, const std::string_view& tag);

/// The quick fix that replaces `target`'s span with `replacement` printed at the target's column,
/// expecting the reloaded scalar to hold `replacement`'s value and tag.
std::optional<CodeAction> replace_scalar(const Context& context, const yaml_parser::Node& target,
                                         const yaml_parser::Node& replacement, std::string title,
                                         const lsp_types::Diagnostic* diagnostic,
                                         const YamlFormatOptions& options);

/// Whether text holds only white space (spaces, tabs, line breaks).
bool blank(std::string_view text);

} // namespace editing::code_actions::support
