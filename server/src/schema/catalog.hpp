// The public schema catalog: downloaded once it is needed, reduced at once to the entries whose
// file patterns name YAML files (the JSON tree is dropped right after), and searched by document
// path. Keeps no state: the caller stores the catalog it got and decides when to fetch again.
#pragma once

#include "http/client.hpp"
#include "schema/error.hpp"
#include "yaml_parser/expected.hpp"
#include "json/value.hpp"

#include <optional>
#include <string>
#include <string_view>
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

/// The reduced catalog, or why there is none.
using CatalogResult = yaml_parser::Expected<SchemaStoreCatalog, SchemaError>;

/// Downloads and parses the catalog from `schemastore_catalog_url` with the HTTP settings of
/// `build_agent(proxy)`. Blocking (up to 15 s): run it on the blocking pool. Failures:
/// FetchFailed (transport error, or status 400..599 as "HTTP status N"), SizeLimitExceeded
/// (more than 5,242,880 decoded bytes), ParseFailed (the JSON reader's text, or
/// "not a SchemaStore catalog"). No URL policy, content-type test or nesting limit applies.
CatalogResult fetch_schemastore_catalog(const std::optional<std::string>& proxy);

/// As `fetch_schemastore_catalog`, from `url` and with the HTTP settings given: for tests,
/// which serve a catalog from a loopback server. The body cap is `agent.max_body_bytes`.
CatalogResult fetch_schemastore_catalog_from(std::string_view url, const http::Agent& agent);

/// The usable entries of a catalog document, or nothing when its root is no object with a
/// "schemas" array. An element counts when it is an object with a string "url" and an array
/// "fileMatch" holding at least one string whose file extension is "yml" or "yaml" (ASCII case
/// ignored); only those strings are kept. Other elements and items are skipped, never an error.
/// O(size of the document); copies only the kept texts.
std::optional<SchemaStoreCatalog> parse_schemastore_catalog(const json::Value& document);

/// A copy of the URL of the first entry (catalog order) with a pattern that matches `path` (the
/// path of a document URI) under `association::glob_matches_inner`; nothing when none does.
/// O(total pattern bytes x path bytes) in the worst case.
std::optional<std::string> match_schemastore(std::string_view path,
                                             const SchemaStoreCatalog& catalog);

} // namespace schema
