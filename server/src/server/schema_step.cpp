// The schema step of a diagnostics run: which schema applies (a plain function of the snapshot),
// getting it compiled (from the cache or a download on the blocking pool) and validating the
// documents against it (a plain function too). Every lock is held for one map operation;
// downloads run with none held. (Awaitables are made before they are awaited: g++ 12
// mishandles temporaries inside a co_await operand.)
#include "server/backend.hpp"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "schema/association/choose_schema.hpp"
#include "schema/url_policy.hpp"
#include "schema_validation/validate_documents.hpp"
#include "server/schema_lending.hpp"
#include "yaml_parser/expected.hpp"

namespace server {

namespace {

// A catalog download's outcome as the job hands it back: the parsed catalog, or the text that
// goes into the log message.
using CatalogOutcome = yaml_parser::Expected<SharedCatalog, std::string>;

CatalogOutcome fetch_catalog_job(const std::optional<std::string>& proxy) noexcept {
  try {
    auto result = schema::fetch_schemastore_catalog(proxy);
    if (result)
      return std::make_shared<const schema::SchemaStoreCatalog>(std::move(*result));
    return yaml_parser::unexpected(result.error().fmt());
  } catch (const std::exception& e) {
    // Only bad_alloc can get here; a failed download is reported the same way as any other.
    return yaml_parser::unexpected(std::string(e.what()));
  } catch (...) {
    return yaml_parser::unexpected(std::string("unknown error"));
  }
}

schema::association::ChoiceSettings choice_settings(const Settings& settings) {
  schema::association::ChoiceSettings out;
  out.associations.reserve(settings.schemas.size());
  for (const auto& [url, pattern] : settings.schemas)
    out.associations.push_back({pattern, url});
  out.kubernetes_version = settings.effective_kubernetes_version();
  out.schema_store = settings.effective_schema_store();
  return out;
}

} // namespace

asio::awaitable<std::vector<lsp_types::Diagnostic>>
Backend::schema_diagnostics(const document_store::Snapshot& snapshot, const Settings& settings,
                            YamlVersion version) {
  using Kind = schema::association::SchemaChoice::Kind;
  const auto choices = choice_settings(settings);
  auto choice = schema::association::choose_schema(snapshot, choices, nullptr);
  if (choice.kind == Kind::NeedsCatalog) {
    auto fetch = get_or_fetch_schemastore_catalog(settings.http_proxy);
    SharedCatalog catalog = co_await std::move(fetch);
    if (!catalog)
      co_return std::vector<lsp_types::Diagnostic>{};
    choice = schema::association::choose_schema(snapshot, choices, catalog.get());
  }
  if (choice.kind == Kind::Off) {
    document_schemas_.run([&](auto& map) { map.erase(snapshot.uri()); });
    co_return std::vector<lsp_types::Diagnostic>{};
  }
  if (choice.kind != Kind::Url)
    co_return std::vector<lsp_types::Diagnostic>{};

  // A URL the policy refuses changes nothing, not even the association.
  auto checked = schema::validate_and_normalize_url(choice.url);
  if (!checked)
    co_return std::vector<lsp_types::Diagnostic>{};
  // The association is recorded before the download, so it stays when the download fails.
  document_schemas_.run([&](auto& map) { map.insert_or_assign(snapshot.uri(), *checked); });

  auto load = load_schema(std::move(*checked), settings.http_proxy);
  schema::SchemaPtr schema = co_await std::move(load);
  if (!schema)
    co_return std::vector<lsp_types::Diagnostic>{};

  const schema_validation::ValidationOptions options{settings.effective_format_validation(),
                                                     version == YamlVersion::V1_2};
  co_return schema_validation::validate(snapshot, *schema, options);
}

asio::awaitable<schema::SchemaPtr> Backend::load_schema(std::string normalized,
                                                        std::optional<std::string> proxy) {
  // The cache: sharing the immutable compiled schema is the copy.
  if (auto hit = schema_cache_.with([&](schema::SchemaCache& cache) -> schema::SchemaPtr {
        const auto* entry = cache.find(normalized);
        return entry ? entry->schema : nullptr;
      });
      hit && *hit)
    co_return std::move(*hit);

  // Download on the blocking pool with a snapshot of the cache: the shared cache stays whole for
  // every other run and query meanwhile.
  auto lent_copy = schema_cache_.with([](schema::SchemaCache& cache) { return cache; });
  schema::SchemaCache lent = lent_copy ? std::move(*lent_copy) : schema::SchemaCache{};
  auto job = runtime_.run_blocking(
      [url = normalized, proxy = std::move(proxy), lent = std::move(lent)]() mutable {
        return run_download_job(url, proxy, std::move(lent), schema::fetch_schema_raw);
      });
  DownloadOutcome outcome = co_await std::move(job);

  // Merge back what the references pulled in, whatever the outcome.
  schema_cache_.run(
      [&](schema::SchemaCache& cache) { merge_new_entries(cache, std::move(outcome.lent)); });
  // A failed download is silent; the next run tries again.
  if (!outcome.loaded)
    co_return nullptr;
  schema_cache_.run([&](schema::SchemaCache& cache) {
    cache.insert(normalized, outcome.loaded->raw, outcome.loaded->schema);
  });
  co_return outcome.loaded->schema;
}

asio::awaitable<SharedCatalog>
Backend::get_or_fetch_schemastore_catalog(std::optional<std::string> proxy) {
  if (auto stored = schemastore_catalog_.with([](SharedCatalog& c) { return c; });
      stored && *stored)
    co_return *stored;

  auto job = runtime_.run_blocking([proxy = std::move(proxy)] { return fetch_catalog_job(proxy); });
  CatalogOutcome outcome = co_await std::move(job);

  if (outcome) {
    // Another run may have stored one meanwhile; the newer download replaces it.
    schemastore_catalog_.run([&](SharedCatalog& c) { c = *outcome; });
    co_return std::move(*outcome);
  }
  // Sent before this run publishes: notifications leave in the order they are sent.
  client_.send_notification(
      "window/logMessage",
      nlohmann::json{{"type", 2},
                     {"message", "SchemaStore catalog fetch failed: " + outcome.error()}});
  co_return nullptr;
}

} // namespace server
