#include "server/navigation_handlers.hpp"

#include <algorithm>
#include <span>

#include "navigation/references.hpp"
#include "navigation/rename.hpp"

#include "server/params.hpp"

namespace server {

namespace {

using nlohmann::json;

// The loaded documents of an open text; none for a document that is not open. A text that did
// not load, or holds no document, gives an empty list.
struct Loaded {
  document_store::SharedSnapshot snapshot;
  std::span<const yaml_parser::Document> documents() const { return snapshot->documents(); }
};

std::optional<Loaded> loaded_documents(Backend& backend, const std::string& uri) {
  auto snapshot = backend.snapshot(uri);
  if (!snapshot)
    return std::nullopt;
  return Loaded{std::move(snapshot)};
}

// The answer's objects are built in place: each member goes straight into its object's map in
// key order (so every insertion lands at the end), with no initializer lists and no temporary
// copies. Tens of thousands of symbols make this the larger part of the answer's cost.
json::object_t& make_object(json& value) {
  value = json(json::value_t::object);
  return *value.get_ptr<json::object_t*>();
}

json position_json(const lsp_types::Position& position) {
  json out;
  auto& object = make_object(out);
  object.emplace_hint(object.end(), "character", position.character);
  object.emplace_hint(object.end(), "line", position.line);
  return out;
}

json range_json(const lsp_types::Range& range) {
  json out;
  auto& object = make_object(out);
  object.emplace_hint(object.end(), "end", position_json(range.end));
  object.emplace_hint(object.end(), "start", position_json(range.start));
  return out;
}

json symbol_to_json(const analysis::symbols::DocumentSymbol& symbol) {
  json out;
  auto& object = make_object(out);
  if (!symbol.children.empty())
    object.emplace_hint(object.end(), "children", symbols_to_json(symbol.children));
  if (symbol.detail)
    object.emplace_hint(object.end(), "detail", *symbol.detail);
  object.emplace_hint(object.end(), "kind", static_cast<int>(symbol.kind));
  object.emplace_hint(object.end(), "name", symbol.name);
  object.emplace_hint(object.end(), "range", range_json(symbol.range));
  object.emplace_hint(object.end(), "selectionRange", range_json(symbol.selection_range));
  return out;
}

} // namespace

json symbols_to_json(std::span<const analysis::symbols::DocumentSymbol> symbols) {
  json out(json::value_t::array);
  auto& array = *out.get_ptr<json::array_t*>();
  array.reserve(symbols.size());
  for (const auto& symbol : symbols)
    array.push_back(symbol_to_json(symbol));
  return out;
}

lsp::Decoded<ReferencesParams> decode_references(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  auto position = request_position(params);
  if (!position)
    return position.error();
  const json* context = member(params, "context");
  if (!context)
    return missing("context");
  const json* include = member(*context, "includeDeclaration");
  if (!include)
    return missing("includeDeclaration");
  if (!include->is_boolean())
    return wrong_type("includeDeclaration", "a boolean");
  return ReferencesParams{std::move(uri).value(), *position, include->get<bool>()};
}

lsp::Decoded<RenameParams> decode_rename(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  auto position = request_position(params);
  if (!position)
    return position.error();
  const json* new_name = member(params, "newName");
  if (!new_name)
    return missing("newName");
  if (!new_name->is_string())
    return wrong_type("newName", "a string");
  return RenameParams{std::move(uri).value(), *position, new_name->get<std::string>()};
}

lsp::Decoded<DocumentSymbolParams> decode_document_symbol(json params) {
  auto uri = text_document_uri(params);
  if (!uri)
    return uri.error();
  return DocumentSymbolParams{std::move(uri).value()};
}

asio::awaitable<json> goto_definition(std::shared_ptr<Backend> backend,
                                      AnchorPositionParams params) {
  auto loaded = loaded_documents(*backend, params.uri);
  if (!loaded)
    co_return nullptr;
  auto location =
      navigation::references::goto_definition(loaded->documents(), params.uri, params.position);
  if (!location)
    co_return nullptr;
  co_return lsp_types::to_json(*location);
}

asio::awaitable<json> references(std::shared_ptr<Backend> backend, ReferencesParams params) {
  auto loaded = loaded_documents(*backend, params.uri);
  if (!loaded)
    co_return nullptr;
  auto locations = navigation::references::find_references(
      loaded->documents(), params.uri, params.position, params.include_declaration);
  if (locations.empty())
    co_return nullptr;
  json out = json::array();
  for (const auto& location : locations)
    out.push_back(lsp_types::to_json(location));
  co_return out;
}

asio::awaitable<json> prepare_rename(std::shared_ptr<Backend> backend,
                                     AnchorPositionParams params) {
  auto loaded = loaded_documents(*backend, params.uri);
  if (!loaded)
    co_return nullptr;
  auto range = navigation::rename::prepare_rename(loaded->documents(), params.position);
  if (!range)
    co_return nullptr;
  co_return lsp_types::to_json(*range);
}

asio::awaitable<json> rename(std::shared_ptr<Backend> backend, RenameParams params) {
  auto loaded = loaded_documents(*backend, params.uri);
  if (!loaded)
    co_return nullptr;
  auto edit =
      navigation::rename::rename(loaded->documents(), params.uri, params.position, params.new_name);
  if (!edit)
    co_return nullptr;
  json changes = json::object();
  for (const auto& [uri, edits] : edit->changes) {
    json list = json::array();
    for (const auto& e : edits)
      list.push_back({{"range", lsp_types::to_json(e.range)}, {"newText", e.new_text}});
    changes[uri] = std::move(list);
  }
  co_return json{{"changes", std::move(changes)}};
}

asio::awaitable<json> document_symbol(std::shared_ptr<Backend> backend,
                                      DocumentSymbolParams params) {
  auto loaded = loaded_documents(*backend, params.uri);
  if (!loaded)
    co_return nullptr;
  // The outline views the snapshot's documents, which `loaded` keeps alive until the answer is
  // built.
  auto symbols = analysis::symbols::document_symbols(loaded->documents());
  // Only the top level is cut; children stay whole.
  const std::uint64_t limit = backend->settings().effective_max_items_computed();
  if (symbols.size() > limit)
    symbols.truncate(static_cast<std::size_t>(limit));
  if (symbols.empty())
    co_return nullptr;
  co_return symbols_to_json(symbols.top());
}

} // namespace server
