#include "analysis/symbols/symbols.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "lsp_types/text_cut.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/debug_text.hpp"
#include "yaml_parser/schema.hpp"
#include "yaml_parser/utf8.hpp"

namespace analysis::symbols {

using yaml_parser::ascii::is_blank_or_break;

namespace {

using yaml_parser::LineIndex;
using yaml_parser::Node;
using yaml_parser::Span;

// Grows `span` over `inner`: a parent always holds its children, whatever the nodes say.
void extend(Span& span, const Span& inner) {
  span.start = std::min(span.start, inner.start);
  span.end = std::max(span.end, inner.end);
}

// `selection` moved into `span` (an empty span at its nearer end when it lies outside).
Span clamp_into(Span selection, const Span& span) {
  selection.start = std::clamp(selection.start, span.start, span.end);
  selection.end = std::clamp(selection.end, selection.start, span.end);
  return selection;
}

// Sets the span of `symbol` from `own` and its children, then clamps its selection span.
void finish(DocumentSymbol& symbol, const Span& own) {
  symbol.span = own;
  for (const DocumentSymbol& child : symbol.children)
    extend(symbol.span, child.span);
  symbol.selection_span = clamp_into(symbol.selection_span, symbol.span);
}

const char* item_label_keys[] = {"id", "key", "name"};

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank_or_break);
}

// Bytes of `value` that its detail keeps, or npos when it is kept whole.
std::size_t detail_cut(std::string_view value) {
  const std::size_t kept = lsp_types::prefix_bytes(value, kDetailChars);
  return kept == value.size() ? std::string_view::npos : kept;
}

// The number of symbols an outline of each shape holds, counted before it is built so that its
// storage is taken once and never moves. Counting stops once `cap` is reached: an outline never
// holds more, and a huge sequence is not walked to the end for nothing.
std::size_t count_mapping(const Node::Mapping& mapping, std::size_t cap);

std::size_t count_items(std::span<const Node> items, std::size_t cap) {
  std::size_t n = items.size();
  for (const Node& item : items) {
    if (n >= cap)
      return cap;
    if (const auto* mapping = item.get<Node::Mapping>())
      n += count_mapping(*mapping, cap - n);
  }
  return std::min(n, cap);
}

std::size_t count_value(const Node& value, std::size_t cap) {
  if (const auto* mapping = value.get<Node::Mapping>())
    return count_mapping(*mapping, cap);
  if (const auto* sequence = value.get<Node::Sequence>())
    return count_items(std::span<const Node>(sequence->items.begin(), sequence->items.size()), cap);
  return 0;
}

std::size_t count_mapping(const Node::Mapping& mapping, std::size_t cap) {
  std::size_t n = mapping.entries.size();
  for (const auto& entry : mapping.entries) {
    if (n >= cap)
      return cap;
    n += count_value(entry.second, cap - n);
  }
  return std::min(n, cap);
}

std::size_t count_root(const Node& node, std::size_t cap) {
  if (node.is<Node::Scalar>())
    return std::min<std::size_t>(1, cap);
  return count_value(node, cap);
}

} // namespace

// Fills an outline's storage, which is reserved up front for the exact number of symbols: a
// block of children is taken at the end and filled in place, so every span handed out stays
// valid.
class OutlineBuilder {
public:
  OutlineBuilder(Outline& out, std::size_t symbols) : out_(out), limit_(symbols) {
    out_.symbols_.reserve(symbols);
  }

  /// A block of `n` symbols, or of as many as are left: an outline is cut where its symbols
  /// run out, each list whole before the lists nested in it.
  std::span<DocumentSymbol> take(std::size_t n) {
    const std::size_t at = out_.symbols_.size();
    // Never beyond the reservation: a reallocation would move symbols already pointed at.
    n = std::min(n, limit_ - at);
    out_.symbols_.resize(at + n);
    return std::span<DocumentSymbol>(out_.symbols_.data() + at, n);
  }
  std::span<DocumentSymbol> take_top(std::size_t n) {
    auto block = take(n);
    out_.top_ = block.size();
    return block;
  }

  // `text` followed by `more`, copied together into the outline's own store.
  std::string_view keep(std::string_view text, std::string_view more = {}) {
    const std::size_t size = text.size() + more.size();
    if (size > left_) {
      const std::size_t block = std::max(kTextBlock, size);
      out_.texts_.push_back(std::make_unique_for_overwrite<char[]>(block));
      at_ = out_.texts_.back().get();
      left_ = block;
    }
    if (!text.empty())
      std::memcpy(at_, text.data(), text.size());
    if (!more.empty())
      std::memcpy(at_ + text.size(), more.data(), more.size());
    std::string_view kept(at_, size);
    at_ += size;
    left_ -= size;
    return kept;
  }

  std::string_view visible(std::string_view text) {
    return is_blank(text) ? keep(yaml_parser::debug_quoted(text)) : text;
  }

  std::string_view entry_name(const Node& key) {
    if (const auto* scalar = key.get<Node::Scalar>())
      return visible(scalar->value.view());
    // A collection or an alias as key: named by its debug text, which is never empty.
    return keep(yaml_parser::debug_text(key));
  }

  std::string_view count_text(std::size_t n, std::string_view one, std::string_view many) {
    if (n == 1)
      return one;
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + 20, n).ptr;
    *end++ = ' ';
    end = std::copy(many.begin(), many.end(), end);
    return keep(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
  }

  std::string_view detail_of(std::string_view value) {
    const std::size_t cut = detail_cut(value);
    if (cut == std::string_view::npos)
      return value;
    return keep(value.substr(0, cut), "\u2026");
  }

  void fill_mapping(const Node::Mapping& mapping, std::span<DocumentSymbol> block,
                    const LineIndex& index) {
    std::size_t i = 0;
    for (const auto& [key, value] : mapping.entries) {
      if (i == block.size())
        break;
      fill_entry(block[i++], entry_name(key), key, value, index);
    }
  }

  std::span<const DocumentSymbol> mapping_children(const Node::Mapping& mapping,
                                                   const LineIndex& index) {
    if (mapping.entries.empty())
      return {};
    auto block = take(mapping.entries.size());
    fill_mapping(mapping, block, index);
    return block;
  }

  std::span<const DocumentSymbol> sequence_children(std::span<const Node> items,
                                                    const LineIndex& index) {
    if (items.empty())
      return {};
    auto block = take(items.size());
    fill_items(items, block, index);
    return block;
  }

  void fill_entry(DocumentSymbol& symbol, std::string_view name, const Node& key, const Node& value,
                  const LineIndex& index) {
    symbol.name = name;
    symbol.kind = node_symbol_kind(value);
    if (const auto* mapping = value.get<Node::Mapping>()) {
      symbol.detail = count_text(mapping->entries.size(), "1 key", "keys");
      symbol.children = mapping_children(*mapping, index);
    } else if (const auto* sequence = value.get<Node::Sequence>()) {
      symbol.detail = count_text(sequence->items.size(), "1 item", "items");
      symbol.children = sequence_children(
          std::span<const Node>(sequence->items.begin(), sequence->items.size()), index);
    } else if (const auto* scalar = value.get<Node::Scalar>()) {
      symbol.detail = detail_of(scalar->value.view());
    }
    const Span k = key.loc();
    const Span v = value.loc();
    symbol.selection_span = k;
    finish(symbol, Span{std::min(k.start, v.start), std::max(k.end, v.end)});
  }

  void fill_items(std::span<const Node> items, std::span<DocumentSymbol> block,
                  const LineIndex& index) {
    const std::string_view source = index.source();
    for (std::size_t i = 0; i < items.size() && i < block.size(); ++i) {
      const Node& item = items[i];
      DocumentSymbol& symbol = block[i];
      char buffer[32];
      buffer[0] = '[';
      char* end = std::to_chars(buffer + 1, buffer + 21, i).ptr;
      *end++ = ']';
      const std::string_view label =
          keep(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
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
        symbol.name = visible(label_value->value.view());
        symbol.detail = label;
      } else {
        symbol.name = label;
      }
      symbol.kind = node_symbol_kind(item);
      if (mapping != nullptr)
        symbol.children = mapping_children(*mapping, index);
      // The selection is the item's first character; an item still empty while it is typed (a
      // bare "-") has none, and the clamp in `finish` keeps the selection inside it.
      const Span span = item.loc();
      std::uint32_t first_end = span.start;
      if (span.start < source.size())
        first_end += static_cast<std::uint32_t>(
            yaml_parser::utf8::sequence_length(static_cast<unsigned char>(source[span.start])));
      symbol.selection_span = Span{span.start, std::min(first_end, span.end)};
      finish(symbol, span);
    }
  }

  // The symbols of a root node into `block` (as many as `count_root` counts at its top level).
  std::span<const DocumentSymbol> root_symbols(const Node& node, const LineIndex& index, bool top) {
    if (const auto* mapping = node.get<Node::Mapping>()) {
      auto block = top ? take_top(mapping->entries.size()) : take(mapping->entries.size());
      fill_mapping(*mapping, block, index);
      return block;
    }
    if (const auto* sequence = node.get<Node::Sequence>()) {
      auto block = top ? take_top(sequence->items.size()) : take(sequence->items.size());
      fill_items(std::span<const Node>(sequence->items.begin(), sequence->items.size()), block,
                 index);
      return block;
    }
    const auto* scalar = node.get<Node::Scalar>();
    if (scalar == nullptr)
      return {};
    auto block = top ? take_top(1) : take(1);
    if (block.empty())
      return block; // the cut came before this root
    DocumentSymbol& symbol = block[0];
    symbol.name = visible(scalar->value.view());
    symbol.kind = node_symbol_kind(node);
    symbol.span = scalar->loc;
    symbol.selection_span = symbol.span;
    return block;
  }

private:
  static constexpr std::size_t kTextBlock = 16 * 1024;
  Outline& out_;
  std::size_t limit_; ///< the symbols reserved, and so the most the outline holds
  char* at_ = nullptr;
  std::size_t left_ = 0;
};

SymbolKind node_symbol_kind(const Node& node) {
  namespace s = yaml_parser::schema;
  if (node.is<Node::Mapping>())
    return SymbolKind::Object;
  if (node.is<Node::Sequence>())
    return SymbolKind::Array;
  const auto* scalar = node.get<Node::Scalar>();
  if (scalar == nullptr)
    return SymbolKind::String;
  if (scalar->tag() == s::kIntTag || scalar->tag() == s::kFloatTag)
    return SymbolKind::Number;
  if (scalar->tag() == s::kBoolTag)
    return SymbolKind::Boolean;
  if (scalar->tag() == s::kNullTag)
    return SymbolKind::Null;
  return SymbolKind::String;
}

Outline yaml_to_symbols(const Node& node, const LineIndex& index, std::size_t max_symbols) {
  Outline out;
  OutlineBuilder builder(out, count_root(node, max_symbols));
  builder.root_symbols(node, index, true);
  return out;
}

Outline document_symbols(std::span<const yaml_parser::Document> documents,
                         std::size_t max_symbols) {
  if (documents.empty() || max_symbols == 0)
    return {};
  if (documents.size() == 1)
    return yaml_to_symbols(documents.front().root, documents.front().line_index(), max_symbols);
  std::size_t symbols = std::min(documents.size(), max_symbols);
  for (const yaml_parser::Document& document : documents) {
    if (symbols >= max_symbols)
      break;
    symbols += count_root(document.root, max_symbols - symbols);
  }
  Outline out;
  OutlineBuilder builder(out, symbols);
  auto block = builder.take_top(documents.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    const yaml_parser::Document& document = documents[i];
    const LineIndex& index = document.line_index();
    DocumentSymbol& symbol = block[i];
    char buffer[32] = "Document ";
    char* end = std::to_chars(buffer + 9, buffer + 29, i + 1).ptr;
    symbol.name = builder.keep(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    symbol.kind = SymbolKind::Namespace;
    symbol.children = builder.root_symbols(document.root, index, false);
    const Span root = document.root.loc();
    symbol.selection_span = Span{root.start, root.start};
    finish(symbol, root);
  }
  return out;
}

} // namespace analysis::symbols
