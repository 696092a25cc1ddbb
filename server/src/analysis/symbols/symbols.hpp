// The outline of a text: one symbol per mapping entry, nested for nested collections, with a
// kind that follows the value and its resolved tag and a short detail ("3 keys", "2 items", the
// start of a scalar). Every symbol answered is one an editor accepts: its name is never empty or
// blank, its selection span lies inside its span, and its children lie inside it. Spans are bytes
// of the text; the caller converts them to editor positions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace analysis::symbols {

/// The protocol's symbol kinds that an outline of YAML uses (their protocol numbers).
enum class SymbolKind : std::uint8_t {
  Namespace = 3,
  String = 15,
  Number = 16,
  Boolean = 17,
  Array = 18,
  Object = 19,
  Null = 21,
};

/// One symbol of an outline. Its texts are views into the documents it was made from or into
/// the outline's own store, and its children lie in the same outline's storage: a symbol is
/// read while its `Outline` and the documents live, and never outlives them.
struct DocumentSymbol {
  std::string_view name;
  std::optional<std::string_view> detail;
  SymbolKind kind = SymbolKind::String;
  yaml_parser::Span span;           ///< the bytes of the text the symbol covers
  yaml_parser::Span selection_span; ///< within `span`: its name (a key, an item's first character)
  std::span<const DocumentSymbol> children; ///< empty: none (written as absent)
};

/// The symbols of an outline in one contiguous block, every symbol's children side by side in
/// it, plus the few names and details that had to be made (labels, counts, cut values). Reads as
/// the list of its top-level symbols. Moving keeps every view valid; copying would not, so an
/// outline is move-only.
class Outline {
public:
  Outline() = default;
  Outline(Outline&& other) noexcept
      : symbols_(std::move(other.symbols_)), top_(std::exchange(other.top_, 0)),
        texts_(std::move(other.texts_)) {}
  Outline& operator=(Outline&& other) noexcept {
    symbols_ = std::move(other.symbols_);
    top_ = std::exchange(other.top_, 0);
    texts_ = std::move(other.texts_);
    return *this;
  }
  Outline(const Outline&) = delete;
  Outline& operator=(const Outline&) = delete;

  std::span<const DocumentSymbol> top() const {
    return std::span<const DocumentSymbol>(symbols_.data(), top_);
  }
  std::size_t size() const { return top_; }
  bool empty() const { return top_ == 0; }
  const DocumentSymbol& operator[](std::size_t i) const { return symbols_[i]; }
  const DocumentSymbol* begin() const { return symbols_.data(); }
  const DocumentSymbol* end() const { return symbols_.data() + top_; }
  /// Every symbol, at all levels.
  std::size_t total() const { return symbols_.size(); }
  /// Keeps the first `n` top-level symbols (their children stay whole).
  void truncate(std::size_t n) { top_ = std::min(top_, n); }

private:
  friend class OutlineBuilder;
  std::vector<DocumentSymbol> symbols_; ///< the top level first
  std::size_t top_ = 0;
  std::vector<std::unique_ptr<char[]>> texts_; ///< blocks that never move once made
};

/// Characters (Unicode scalar values) a scalar's detail keeps before "…" is appended.
inline constexpr std::size_t kDetailChars = 60;

/// No cut: every symbol of the outline.
inline constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

/// The outline of the documents of one text: the symbols of the one document's root, or for
/// several documents one "Document N" namespace per document holding its root's symbols. The
/// outline views the documents: they must outlive it unchanged.
///
/// It holds at most `max_symbols` symbols at all levels together: each list of siblings is
/// taken before the lists nested in its symbols, in document order, and cut where the count
/// runs out, so the upper levels are kept first. The details still tell the whole counts
/// ("500000 items"). The cost follows the symbols kept, not the size of the documents.
Outline document_symbols(std::span<const yaml_parser::Document> documents,
                         std::size_t max_symbols = kNoLimit);

/// The symbols of a root node: one per entry of a mapping, one per item of a sequence, one for
/// a scalar, none for an alias; at most `max_symbols` in all, cut as `document_symbols` cuts.
Outline yaml_to_symbols(const yaml_parser::Node& node, const yaml_parser::LineIndex& index,
                        std::size_t max_symbols = kNoLimit);

/// The symbol kind of a node: collections by shape, scalars by their resolved tag.
SymbolKind node_symbol_kind(const yaml_parser::Node& node);

} // namespace analysis::symbols
