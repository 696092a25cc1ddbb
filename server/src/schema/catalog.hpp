// The public schema catalog: downloaded once it is needed, reduced to the entries whose file
// patterns name YAML files, and searched by document path.
#pragma once

#include "http/client.hpp"
#include "json/value.hpp"
#include "schema/error.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace schema {

/// Where the catalog is downloaded from; no setting changes it.
inline constexpr std::string_view schemastore_catalog_url =
    "https://www.schemastore.org/api/json/catalog.json";

struct SchemaStoreEntry {
  std::string url;                     ///< the schema URL as the catalog writes it
  std::vector<std::string> file_match; ///< its YAML file patterns, in catalog order; never empty
};

struct SchemaStoreCatalog {
  std::vector<SchemaStoreEntry> schemas; ///< in the order of the catalog's "schemas" array
};

using CatalogResult = std::variant<SchemaStoreCatalog, SchemaError>;

/// Downloads and parses the catalog from `schemastore_catalog_url` with the HTTP settings of
/// `build_agent(proxy)`. Blocking (up to 15 s): run it on the blocking pool.
CatalogResult fetch_schemastore_catalog(const std::optional<std::string>& proxy);

/// As `fetch_schemastore_catalog`, from `url` and with the HTTP settings given: for tests,
/// which serve a catalog from a loopback server.
CatalogResult fetch_schemastore_catalog_from(std::string_view url, const http::Agent& agent);

/// The usable entries of a catalog document, or nothing when its root is no object with a
/// "schemas" array. Malformed elements are skipped.
std::optional<SchemaStoreCatalog> parse_schemastore_catalog(const json::Value& document);

/// A copy of the URL of the first entry (catalog order) with a pattern that matches `path`
/// under `association::glob_matches_inner`; nothing when none does.
std::optional<std::string> match_schemastore(std::string_view path,
                                             const SchemaStoreCatalog& catalog);

} // namespace schema
