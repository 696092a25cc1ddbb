#include "server/backend.hpp"

#include <variant>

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
  std::string key(parsed->href());
  // A change whose run has not come yet is still the document's text.
  apply_pending_change(key);
  auto found =
      documents_.with([&](document_store::DocumentStore& store) { return store.find(key); });
  return found ? std::move(*found) : nullptr;
}

document_store::SharedSnapshot Backend::apply_pending_change(const std::string& uri) {
  struct Unbuilt {
    std::uint64_t run;
    std::optional<std::int64_t> version;
    std::string text;
  };
  // The text moves out to be parsed with no lock held; the entry stays (with the snapshot
  // once built) until its own run takes it.
  auto taken = pending_changes_.with(
      [&](auto& map) -> std::variant<std::monostate, document_store::SharedSnapshot, Unbuilt> {
        auto it = map.find(uri);
        if (it == map.end())
          return std::monostate{};
        if (it->second.built)
          return it->second.built;
        return Unbuilt{it->second.run, it->second.version, std::move(it->second.text)};
      });
  if (!taken)
    return nullptr;
  if (auto* built = std::get_if<document_store::SharedSnapshot>(&*taken))
    return *built;
  auto* unbuilt = std::get_if<Unbuilt>(&*taken);
  if (!unbuilt)
    return nullptr;
  // The stored snapshot is of an older text and no query may see it any more: freeing it first
  // means the two trees are never alive together, and the new one reuses the old one's memory.
  // Its diagnostics go with it: their ranges are of the older text (a code action would fix the
  // wrong place), and the new run's list is never held beside them.
  documents_.run([&](document_store::DocumentStore& store) { store.release(uri); });
  published_diagnostics_.run([&](auto& map) { map.erase(uri); });
  auto snapshot = make_snapshot(uri, unbuilt->version, std::move(unbuilt->text));
  // A document that is not open stores nothing, but its diagnostics are still published.
  documents_.run([&](document_store::DocumentStore& store) { store.change(snapshot); });
  pending_changes_.run([&](auto& map) {
    if (auto it = map.find(uri); it != map.end() && it->second.run == unbuilt->run)
      it->second.built = snapshot;
  });
  return snapshot;
}

void Backend::apply_pending_changes() {
  auto uris = pending_changes_.with([](auto& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map)
      keys.push_back(entry.first);
    return keys;
  });
  if (uris)
    for (const auto& uri : *uris)
      apply_pending_change(uri);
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

DiagnosticList Backend::get_diagnostics(std::string_view uri) {
  return find_by_uri(published_diagnostics_, uri).value_or(nullptr);
}

Backend::WorkCounts Backend::work_counts() const {
  return {texts_parsed_.load(std::memory_order_relaxed),
          texts_linted_.load(std::memory_order_relaxed)};
}

yaml_parser::ColumnUnit Backend::column_unit() {
  return column_unit_.load(std::memory_order_relaxed);
}

document_store::SharedSnapshot
Backend::make_snapshot(std::string uri, std::optional<std::int64_t> version, std::string text) {
  texts_parsed_.fetch_add(1, std::memory_order_relaxed);
  return document_store::Snapshot::build(std::move(uri), version, std::move(text), column_unit());
}

} // namespace server
