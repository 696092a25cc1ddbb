#include "server/backend.hpp"

#include "url/url.hpp"

namespace server {

Backend::Backend(lsp::Client client, lsp::Runtime runtime)
    : client_(std::move(client)), runtime_(runtime), settings_(Settings::defaults()) {}

namespace {

// The effective value of an optional settings key, or `fallback` when it is unset or the lock
// is unusable.
template <class T, class Read> T read_setting(Guarded<Settings>& settings, T fallback, Read read) {
  auto value = settings.with([&](Settings& s) -> std::optional<T> { return read(s); });
  return value && *value ? std::move(**value) : fallback;
}

} // namespace

bool Backend::get_validate() {
  return read_setting(settings_, true, [](const Settings& s) { return s.validate; });
}

std::optional<std::string> Backend::get_http_proxy() {
  auto value = settings_.with([](Settings& s) { return s.http_proxy; });
  return value ? std::move(*value) : std::nullopt;
}

std::vector<std::string> Backend::get_custom_tags() {
  auto value = settings_.with([](Settings& s) { return s.custom_tags; });
  return value ? std::move(*value) : std::vector<std::string>{};
}

bool Backend::get_key_ordering() {
  return settings_.with([](Settings& s) { return s.key_ordering; }).value_or(false);
}

bool Backend::get_format_validation() {
  return read_setting(settings_, true, [](const Settings& s) { return s.format_validation; });
}

std::string Backend::get_kubernetes_version() {
  return read_setting(settings_, std::string("master"),
                      [](const Settings& s) { return s.kubernetes_version; });
}

std::uint64_t Backend::get_max_items_computed() {
  return read_setting(settings_, std::uint64_t{5000},
                      [](const Settings& s) { return s.max_items_computed; });
}

bool Backend::get_schema_store_enabled() {
  return read_setting(settings_, true, [](const Settings& s) { return s.schema_store; });
}

std::vector<SchemaAssociation> Backend::get_schema_associations() {
  auto value = settings_.with([](Settings& s) {
    std::vector<SchemaAssociation> list;
    list.reserve(s.schemas.size());
    for (const auto& [url, pattern] : s.schemas)
      list.push_back(SchemaAssociation{pattern, url});
    return list;
  });
  return value ? std::move(*value) : std::vector<SchemaAssociation>{};
}

std::optional<std::string> Backend::get_document_schema(std::string_view uri) {
  auto parsed = url::parse(uri);
  if (!parsed)
    return std::nullopt;
  std::string key(parsed->href());
  auto found = document_schemas_.with([&](auto& map) -> std::optional<std::string> {
    auto it = map.find(key);
    if (it == map.end())
      return std::nullopt;
    return it->second;
  });
  return found ? std::move(*found) : std::nullopt;
}

std::optional<std::vector<lsp_types::Diagnostic>> Backend::get_diagnostics(std::string_view uri) {
  auto parsed = url::parse(uri);
  if (!parsed)
    return std::nullopt;
  std::string key(parsed->href());
  auto found = published_diagnostics_.with(
      [&](auto& map) -> std::optional<std::vector<lsp_types::Diagnostic>> {
        auto it = map.find(key);
        if (it == map.end())
          return std::nullopt;
        return it->second;
      });
  return found ? std::move(*found) : std::nullopt;
}

std::optional<Settings> Backend::settings_snapshot() {
  return settings_.with([](Settings& s) { return s; });
}

} // namespace server
