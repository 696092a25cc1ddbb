// The outline of a text: one symbol per mapping entry, nested for nested collections, with a
// kind that follows the value and its resolved tag and a short detail ("3 keys", "2 items", the
// start of a scalar). Every symbol answered is one an editor accepts: its name is never empty or
// blank, its selection range lies inside its range, and its children lie inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lsp_types/basic.hpp"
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

struct DocumentSymbol {
  std::string name;
  std::optional<std::string> detail;
  SymbolKind kind = SymbolKind::String;
  lsp_types::Range range;
  lsp_types::Range selection_range;
  std::vector<DocumentSymbol> children; ///< empty: none (written as absent)
};

/// Characters (Unicode scalar values) a scalar's detail keeps before "…" is appended.
inline constexpr std::size_t kDetailChars = 60;

/// The outline of the documents of one text: the symbols of the one document's root, or for
/// several documents one "Document N" namespace per document holding its root's symbols.
std::vector<DocumentSymbol> document_symbols(std::span<const yaml_parser::Document> documents);

/// The symbols of a root node: one per entry of a mapping, one per item of a sequence, one for
/// a scalar, none for an alias.
std::vector<DocumentSymbol> yaml_to_symbols(const yaml_parser::Node& node,
                                            const yaml_parser::LineIndex& index);

/// The symbol of one mapping entry, named `name`, with the children of its value.
DocumentSymbol make_symbol(std::string name, const yaml_parser::Node& key,
                           const yaml_parser::Node& value, const yaml_parser::LineIndex& index);

/// One symbol per sequence item, named by its index ("[0]") or by the value of a first key
/// "id", "key" or "name".
std::vector<DocumentSymbol> make_sequence_children(std::span<const yaml_parser::Node> items,
                                                   const yaml_parser::LineIndex& index);

/// The symbol kind of a node: collections by shape, scalars by their resolved tag.
SymbolKind node_symbol_kind(const yaml_parser::Node& node);

/// The name an editor shows for `text`: the text itself, or for an empty or blank text its
/// quoted form (`""`), since editors refuse symbols without a visible name.
std::string visible_name(std::string_view text);

/// `value` cut to its first `kDetailChars` characters followed by "…" when longer.
std::string shorten_detail(std::string_view value);

} // namespace analysis::symbols
