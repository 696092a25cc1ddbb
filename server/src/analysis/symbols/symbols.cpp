#include "analysis/symbols/symbols.hpp"

#include <algorithm>

#include "lsp_types/position.hpp"
#include "yaml_parser/debug_text.hpp"
#include "yaml_parser/schema.hpp"

namespace analysis::symbols {

namespace {

using lsp_types::Position;
using lsp_types::Range;
using yaml_parser::LineIndex;
using yaml_parser::Node;
using yaml_parser::Span;

// Grows `range` over `inner`: a parent always holds its children, whatever the spans say.
void extend(Range& range, const Range& inner) {
  range.start = std::min(range.start, inner.start);
  range.end = std::max(range.end, inner.end);
}

// `selection` moved into `range` (an empty range at its nearer end when it lies outside).
Range clamp_into(Range selection, const Range& range) {
  selection.start = std::clamp(selection.start, range.start, range.end);
  selection.end = std::clamp(selection.end, selection.start, range.end);
  return selection;
}

// Sets the range of `symbol` from `own` and its children, then clamps its selection range.
void finish(DocumentSymbol& symbol, const Range& own) {
  symbol.range = own;
  for (const DocumentSymbol& child : symbol.children)
    extend(symbol.range, child.range);
  symbol.selection_range = clamp_into(symbol.selection_range, symbol.range);
}

std::string count_text(std::size_t n, const char* one, const char* many) {
  return n == 1 ? std::string("1 ") + one : std::to_string(n) + " " + many;
}

std::string entry_name(const Node& key) {
  if (const auto* scalar = key.get<Node::Scalar>())
    return visible_name(scalar->value.view());
  // A collection or an alias as key: named by its debug text, which is never empty.
  return yaml_parser::debug_text(key);
}

std::vector<DocumentSymbol> mapping_symbols(const Node::Mapping& mapping, const LineIndex& index) {
  std::vector<DocumentSymbol> out;
  out.reserve(mapping.entries.size());
  for (const auto& [key, value] : mapping.entries)
    out.push_back(make_symbol(entry_name(key), key, value, index));
  return out;
}

// Bytes of the UTF-8 character whose first byte is `lead`.
std::uint32_t char_bytes(unsigned char lead) {
  if (lead < 0xC0)
    return 1;
  if (lead < 0xE0)
    return 2;
  if (lead < 0xF0)
    return 3;
  return 4;
}

const char* item_label_keys[] = {"id", "key", "name"};

} // namespace

std::string visible_name(std::string_view text) {
  const bool blank = std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  });
  return blank ? yaml_parser::debug_quoted(text) : std::string(text);
}

std::string shorten_detail(std::string_view value) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80)
      continue; // inside a character
    if (chars == kDetailChars)
      return std::string(value.substr(0, i)) + "\u2026";
    ++chars;
  }
  return std::string(value);
}

SymbolKind node_symbol_kind(const Node& node) {
  namespace s = yaml_parser::schema;
  if (node.is<Node::Mapping>())
    return SymbolKind::Object;
  if (node.is<Node::Sequence>())
    return SymbolKind::Array;
  const auto* scalar = node.get<Node::Scalar>();
  if (scalar == nullptr)
    return SymbolKind::String;
  if (scalar->tag == s::kIntTag || scalar->tag == s::kFloatTag)
    return SymbolKind::Number;
  if (scalar->tag == s::kBoolTag)
    return SymbolKind::Boolean;
  if (scalar->tag == s::kNullTag)
    return SymbolKind::Null;
  return SymbolKind::String;
}

DocumentSymbol make_symbol(std::string name, const Node& key, const Node& value,
                           const LineIndex& index) {
  DocumentSymbol symbol;
  symbol.name = std::move(name);
  symbol.kind = node_symbol_kind(value);
  if (const auto* mapping = value.get<Node::Mapping>()) {
    symbol.detail = count_text(mapping->entries.size(), "key", "keys");
    symbol.children = mapping_symbols(*mapping, index);
  } else if (const auto* sequence = value.get<Node::Sequence>()) {
    symbol.detail = count_text(sequence->items.size(), "item", "items");
    symbol.children = make_sequence_children(
        std::span<const Node>(sequence->items.begin(), sequence->items.size()), index);
  } else if (const auto* scalar = value.get<Node::Scalar>()) {
    symbol.detail = shorten_detail(scalar->value.view());
  }
  const Span k = key.loc();
  const Span v = value.loc();
  symbol.selection_range = lsp_types::range_of(index, k);
  finish(symbol,
         lsp_types::range_of(index, Span{std::min(k.start, v.start), std::max(k.end, v.end)}));
  return symbol;
}

std::vector<DocumentSymbol> make_sequence_children(std::span<const Node> items,
                                                   const LineIndex& index) {
  std::vector<DocumentSymbol> out;
  out.reserve(items.size());
  const std::string_view source = index.source();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Node& item = items[i];
    DocumentSymbol symbol;
    std::string label = "[" + std::to_string(i) + "]";
    const auto* mapping = item.get<Node::Mapping>();
    const Node::Scalar* label_value = nullptr;
    if (mapping != nullptr && !mapping->entries.empty()) {
      const auto& [key, value] = *mapping->entries.begin();
      const auto* key_scalar = key.get<Node::Scalar>();
      if (key_scalar != nullptr &&
          std::any_of(std::begin(item_label_keys), std::end(item_label_keys),
                      [&](const char* k) { return key_scalar->value == k; }))
        label_value = value.get<Node::Scalar>();
    }
    if (label_value != nullptr) {
      symbol.name = visible_name(label_value->value.view());
      symbol.detail = std::move(label);
    } else {
      symbol.name = std::move(label);
    }
    symbol.kind = node_symbol_kind(item);
    if (mapping != nullptr)
      symbol.children = mapping_symbols(*mapping, index);
    // The selection is the item's first character; an item still empty while it is typed (a
    // bare "-") has none, and the clamp in `finish` keeps the selection inside it.
    const Span span = item.loc();
    std::uint32_t first_end = span.start;
    if (span.start < source.size())
      first_end += char_bytes(static_cast<unsigned char>(source[span.start]));
    symbol.selection_range =
        lsp_types::range_of(index, Span{span.start, std::min(first_end, span.end)});
    finish(symbol, lsp_types::range_of(index, span));
    out.push_back(std::move(symbol));
  }
  return out;
}

std::vector<DocumentSymbol> yaml_to_symbols(const Node& node, const LineIndex& index) {
  if (const auto* mapping = node.get<Node::Mapping>())
    return mapping_symbols(*mapping, index);
  if (const auto* sequence = node.get<Node::Sequence>())
    return make_sequence_children(
        std::span<const Node>(sequence->items.begin(), sequence->items.size()), index);
  const auto* scalar = node.get<Node::Scalar>();
  if (scalar == nullptr)
    return {};
  DocumentSymbol symbol;
  symbol.name = visible_name(scalar->value.view());
  symbol.kind = node_symbol_kind(node);
  symbol.range = lsp_types::range_of(index, scalar->loc);
  symbol.selection_range = symbol.range;
  std::vector<DocumentSymbol> out;
  out.push_back(std::move(symbol));
  return out;
}

std::vector<DocumentSymbol> document_symbols(std::span<const yaml_parser::Document> documents) {
  if (documents.empty())
    return {};
  if (documents.size() == 1)
    return yaml_to_symbols(documents.front().root, documents.front().line_index());
  std::vector<DocumentSymbol> out;
  out.reserve(documents.size());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const yaml_parser::Document& document = documents[i];
    const LineIndex& index = document.line_index();
    DocumentSymbol symbol;
    symbol.name = "Document " + std::to_string(i + 1);
    symbol.kind = SymbolKind::Namespace;
    symbol.children = yaml_to_symbols(document.root, index);
    const Range root = lsp_types::range_of(index, document.root.loc());
    symbol.selection_range = Range{root.start, root.start};
    finish(symbol, root);
    out.push_back(std::move(symbol));
  }
  return out;
}

} // namespace analysis::symbols
