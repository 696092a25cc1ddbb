// What completion answers: plain items that the handler turns into the protocol's
// CompletionItem. Only the fields completion ever fills exist here; an absent optional is an
// absent member.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yaml_parser/pos.hpp"

namespace completion {

/// The protocol's CompletionItemKind numbers of the three kinds completion uses.
enum class CompletionItemKind : std::uint8_t { Field = 5, Value = 12, Snippet = 15 };

/// The protocol's InsertTextFormat numbers.
enum class InsertTextFormat : std::uint8_t { PlainText = 1, Snippet = 2 };

/// What accepting an item does: the bytes `range` of the text (on the cursor's line, holding the
/// cursor) are replaced by `new_text`, itself a snippet when the item's `insert_text_format`
/// says so.
struct TextEdit {
  yaml_parser::Span range;
  std::string new_text;

  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

struct CompletionItem {
  std::string label;
  CompletionItemKind kind = CompletionItemKind::Field;
  std::optional<std::string> detail;
  /// Markdown text.
  std::optional<std::string> documentation;
  std::optional<std::string> sort_text;
  std::optional<std::string> insert_text;
  std::optional<InsertTextFormat> insert_text_format;
  /// Set on every item `complete_at` answers; the item's text as it lands at the cursor.
  std::optional<TextEdit> text_edit;
  /// Sent as the tag Deprecated (1); the protocol's own `deprecated` member is never set.
  bool deprecated = false;

  friend bool operator==(const CompletionItem&, const CompletionItem&) = default;
};

using CompletionItems = std::vector<CompletionItem>;

/// An item with only a label and a kind.
inline CompletionItem make_item(std::string label, CompletionItemKind kind) {
  CompletionItem item;
  item.label = std::move(label);
  item.kind = kind;
  return item;
}

} // namespace completion
