// Step 9 of a diagnostics run: which schema applies to the document, getting it compiled (from the
// cache or a download on the blocking pool) and validating the documents against it. Every lock
// is held for one map operation; downloads run with none held. (Awaitables are made before they
// are awaited: g++ 12 mishandles temporaries inside a co_await operand.)
#include "server/backend.hpp"
#include "text/ascii.hpp"

#include <exception>
#include <utility>
#include <variant>

#include "schema/association/glob.hpp"
#include "schema/association/kubernetes.hpp"
#include "schema/association/modeline.hpp"
#include "schema/url_policy.hpp"
#include "schema_validation/validate.hpp"
#include "server/schema_lending.hpp"
#include "url/url.hpp"

namespace server {

namespace {

// The path component of a document URI as written (percent-escapes kept): what globs and the
// catalog's file patterns are matched against. Empty for a text that is no URL.
std::string uri_path(std::string_view uri) {
  auto parsed = url::parse(uri);
  return parsed ? std::string(parsed->pathname()) : std::string();
}

// A catalog download's outcome as the job hands it back: the parsed catalog, or the text that
// goes into the log message.
using CatalogOutcome = std::variant<SharedCatalog, std::string>;

CatalogOutcome fetch_catalog_job(const std::optional<std::string>& proxy) noexcept {
  try {
    auto result = schema::fetch_schemastore_catalog(proxy);
    if (result)
      return std::make_shared<const schema::SchemaStoreCatalog>(std::move(*result));
    return result.error().fmt();
  } catch (const std::exception& e) {
    // Only bad_alloc can get here; a failed download is reported the same way as any other.
    return std::string(e.what());
  } catch (...) {
    return std::string("unknown error");
  }
}

} // namespace

asio::awaitable<void>
Backend::run_schema_validation(const std::string& uri, std::string_view text,
                               const std::vector<yaml_parser::Document>& documents,
                               std::vector<lsp_types::Diagnostic>& diagnostics,
                               YamlVersion version) {
  // 1. The document's own "$schema=" comment decides alone, even when its URL is refused.
  if (auto comment = schema::association::extract_schema_url(text)) {
    // "none" in any letter case switches schemas off for the document.
    if (text::equals_ignoring_ascii_case(*comment, "none")) {
      document_schemas_.run([&](auto& map) { map.erase(uri); });
      co_return;
    }
    auto step = process_schema(uri, *comment, documents, diagnostics, version);
    co_await std::move(step);
    co_return;
  }

  const auto associations = get_schema_associations();
  const auto kubernetes_version = get_kubernetes_version();
  const bool schema_store = get_schema_store_enabled();
  const std::string path = uri_path(uri);

  // 2. The `schemas` setting: the first pattern that matches the path.
  for (const auto& association : associations) {
    if (schema::association::glob_matches_inner(association.pattern, path)) {
      auto step = process_schema(uri, association.url, documents, diagnostics, version);
      co_await std::move(step);
      co_return;
    }
  }

  // 3. A Kubernetes resource.
  if (auto resource = schema::association::detect_kubernetes_resource(documents)) {
    const std::string url = schema::association::kubernetes_schema_url(
        resource->first, resource->second, kubernetes_version);
    auto step = process_schema(uri, url, documents, diagnostics, version);
    co_await std::move(step);
    co_return;
  }

  // 4. The public catalog's file patterns.
  if (!schema_store)
    co_return;
  auto fetch = get_or_fetch_schemastore_catalog();
  SharedCatalog catalog = co_await std::move(fetch);
  if (!catalog)
    co_return;
  if (auto url = schema::match_schemastore(path, *catalog)) {
    auto step = process_schema(uri, *url, documents, diagnostics, version);
    co_await std::move(step);
  }
}

asio::awaitable<SharedCatalog> Backend::get_or_fetch_schemastore_catalog() {
  if (auto stored = schemastore_catalog_.with([](SharedCatalog& c) { return c; });
      stored && *stored)
    co_return *stored;

  auto proxy = get_http_proxy();
  auto job = runtime_.run_blocking([proxy = std::move(proxy)] { return fetch_catalog_job(proxy); });
  CatalogOutcome outcome = co_await std::move(job);

  if (auto* catalog = std::get_if<SharedCatalog>(&outcome)) {
    // Another run may have stored one meanwhile; the newer download replaces it.
    schemastore_catalog_.run([&](SharedCatalog& c) { c = *catalog; });
    co_return std::move(*catalog);
  }
  // Sent before this run publishes: notifications leave in the order they are sent.
  client_.send_notification(
      "window/logMessage",
      nlohmann::json{{"type", 2},
                     {"message", "SchemaStore catalog fetch failed: " + std::get<1>(outcome)}});
  co_return nullptr;
}

asio::awaitable<void> Backend::process_schema(const std::string& uri, std::string_view url,
                                              const std::vector<yaml_parser::Document>& documents,
                                              std::vector<lsp_types::Diagnostic>& diagnostics,
                                              YamlVersion version) {
  // 1. A URL the policy refuses changes nothing, not even the association.
  auto checked = schema::validate_and_normalize_url(url);
  if (!checked)
    co_return;
  const std::string normalized = std::move(*checked);

  // 2. The association is recorded before the download, so it stays when the download fails.
  document_schemas_.run([&](auto& map) { map.insert_or_assign(uri, normalized); });

  // 3. The cache: sharing the immutable compiled schema is the copy.
  schema::SchemaPtr schema;
  if (auto hit = schema_cache_.with([&](schema::SchemaCache& cache) -> schema::SchemaPtr {
        const auto* entry = cache.find(normalized);
        return entry ? entry->schema : nullptr;
      }))
    schema = std::move(*hit);

  if (!schema) {
    // 4. Download on the blocking pool with a snapshot of the cache: the shared cache stays
    // whole for every other run and query meanwhile.
    auto snapshot = schema_cache_.with([](schema::SchemaCache& cache) { return cache; });
    schema::SchemaCache lent = snapshot ? std::move(*snapshot) : schema::SchemaCache{};
    auto proxy = get_http_proxy();
    auto job = runtime_.run_blocking(
        [url = normalized, proxy = std::move(proxy), lent = std::move(lent)]() mutable {
          return run_download_job(url, proxy, std::move(lent), schema::fetch_schema_raw);
        });
    DownloadOutcome outcome = co_await std::move(job);

    // 5. Merge back what the references pulled in, whatever the outcome.
    schema_cache_.run(
        [&](schema::SchemaCache& cache) { merge_new_entries(cache, std::move(outcome.lent)); });
    // 6. A failed download is silent; the next run tries again.
    if (!outcome.loaded)
      co_return;
    schema = outcome.loaded->schema;
    schema_cache_.run([&](schema::SchemaCache& cache) {
      cache.insert(normalized, outcome.loaded->raw, outcome.loaded->schema);
    });
  }
  if (!schema)
    co_return;

  // 7. Validate every document against it, each with its own line index.
  const bool format_validation = get_format_validation();
  for (const auto& document : documents) {
    std::vector<lsp_types::Diagnostic> found;
    schema_validation::ValidationContext context{found, document.line_index(), format_validation,
                                                 version == YamlVersion::V1_2};
    schema_validation::validate_node(document.root, *schema, {}, context, 0);
    diagnostics.insert(diagnostics.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
  }
}

} // namespace server
