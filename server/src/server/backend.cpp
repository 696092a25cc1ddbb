#include "server/backend.hpp"

#include "url/url.hpp"

namespace server {

Backend::Backend(lsp::Client client, lsp::Runtime runtime)
    : client_(std::move(client)), runtime_(runtime), settings_(Settings::defaults()) {}

namespace {

// A map entry for a URI text, looked up by its serialization (two spellings of one URL are one
// document); none for a text that is no URL.
template <class Map>
auto find_by_uri(Guarded<Map>& guarded, std::string_view uri)
    -> std::optional<typename Map::mapped_type> {
  auto parsed = url::parse(uri);
  if (!parsed)
    return std::nullopt;
  std::string key(parsed->href());
  auto found = guarded.with([&](Map& map) -> std::optional<typename Map::mapped_type> {
    auto it = map.find(key);
    if (it == map.end())
      return std::nullopt;
    return it->second;
  });
  return found ? std::move(*found) : std::nullopt;
}

} // namespace

Settings Backend::settings() {
  return settings_.with([](Settings& s) { return s; }).value_or(Settings::defaults());
}

std::optional<std::string> Backend::get_document_schema(std::string_view uri) {
  return find_by_uri(document_schemas_, uri);
}

document_store::SharedSnapshot Backend::snapshot(std::string_view uri) {
  auto parsed = url::parse(uri);
  if (!parsed)
    return nullptr;
  auto found = documents_.with([&](document_store::DocumentStore& store) {
    return store.find(std::string(parsed->href()));
  });
  return found ? std::move(*found) : nullptr;
}

std::optional<Backend::DocumentSchema> Backend::document_schema(std::string_view uri) {
  auto url = get_document_schema(uri);
  if (!url)
    return std::nullopt;
  auto cached = schema_cache_.with([&](schema::SchemaCache& cache) -> schema::SchemaPtr {
    const auto* entry = cache.find(*url);
    return entry ? entry->schema : nullptr;
  });
  return DocumentSchema{std::move(*url), cached ? std::move(*cached) : nullptr};
}

std::optional<std::vector<lsp_types::Diagnostic>> Backend::get_diagnostics(std::string_view uri) {
  return find_by_uri(published_diagnostics_, uri);
}

yaml_parser::ColumnUnit Backend::column_unit() {
  return column_unit_.load(std::memory_order_relaxed);
}

document_store::SharedSnapshot
Backend::make_snapshot(std::string uri, std::optional<std::int64_t> version, std::string text) {
  return document_store::Snapshot::build(std::move(uri), version, std::move(text), column_unit());
}

} // namespace server
