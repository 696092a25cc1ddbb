#include "schema/catalog.hpp"
#include "yaml_parser/ascii.hpp"

#include "schema/association/glob.hpp"
#include "schema/download.hpp"
#include "json/parse.hpp"

#include <cstddef>
#include <utility>

namespace schema {
namespace {

// The pattern read as a "/"-separated path: its last non-empty component is the file name,
// and the extension follows the name's last "." unless that "." starts the name. So ".yml"
// has none and "*.yml.j2" has "j2".
bool names_yaml_file(std::string_view pattern) {
  std::size_t end = pattern.size();
  while (end > 0 && pattern[end - 1] == '/') {
    --end;
  }
  const std::size_t slash = pattern.rfind('/', end == 0 ? 0 : end - 1);
  const std::size_t begin = (slash == std::string_view::npos || end == 0) ? 0 : slash + 1;
  const std::string_view name = pattern.substr(begin, end - begin);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return false;
  }
  const std::string_view extension = name.substr(dot + 1);
  return yaml_parser::ascii::equals_ignoring_case(extension, "yml") ||
         yaml_parser::ascii::equals_ignoring_case(extension, "yaml");
}

SchemaError error(SchemaError::Kind kind, std::string detail = {}) {
  return SchemaError{kind, std::move(detail)};
}

} // namespace

std::optional<SchemaStoreCatalog> parse_schemastore_catalog(const json::Value& document) {
  if (!document.is_object()) {
    return std::nullopt;
  }
  const auto schemas = document.find("schemas");
  if (schemas == document.end() || !schemas->is_array()) {
    return std::nullopt;
  }
  SchemaStoreCatalog catalog;
  for (const json::Value& element : *schemas) {
    if (!element.is_object()) {
      continue;
    }
    const auto url = element.find("url");
    const auto file_match = element.find("fileMatch");
    if (url == element.end() || !url->is_string() || file_match == element.end() ||
        !file_match->is_array()) {
      continue;
    }
    std::vector<std::string> patterns;
    for (const json::Value& item : *file_match) {
      if (item.is_string()) {
        const auto& text = item.get_ref<const std::string&>();
        if (names_yaml_file(text)) {
          patterns.push_back(text);
        }
      }
    }
    if (!patterns.empty()) {
      catalog.schemas.push_back(
          SchemaStoreEntry{url->get_ref<const std::string&>(), std::move(patterns)});
    }
  }
  return catalog;
}

std::optional<std::string> match_schemastore(std::string_view path,
                                             const SchemaStoreCatalog& catalog) {
  for (const SchemaStoreEntry& entry : catalog.schemas) {
    for (const std::string& pattern : entry.file_match) {
      if (association::glob_matches_inner(pattern, path)) {
        return entry.url;
      }
    }
  }
  return std::nullopt;
}

CatalogResult fetch_schemastore_catalog_from(std::string_view url, const http::Agent& agent) {
  http::Result result = http::get(url, agent);
  if (!result) {
    const http::Failure& failure = result.error();
    // An error status decides before the body does: a 404 with a huge page is a fetch failure.
    if (failure.head && http::is_error_status(failure.head->status)) {
      return error(SchemaError::Kind::FetchFailed, http::describe_status(failure.head->status));
    }
    if (failure.kind == http::Failure::Kind::TooLarge) {
      return error(SchemaError::Kind::SizeLimitExceeded);
    }
    return error(SchemaError::Kind::FetchFailed, failure.message);
  }
  http::Response& response = *result;
  if (http::is_error_status(response.head.status)) {
    return error(SchemaError::Kind::FetchFailed, http::describe_status(response.head.status));
  }
  // The catalog runs to megabytes: the body and then the tree are let go as soon as the next
  // step has what it needs, so only the reduced catalog outlives this call.
  std::optional<SchemaStoreCatalog> catalog;
  {
    json::ParseResult parsed = json::parse(response.body);
    std::string().swap(response.body);
    if (!parsed) {
      return error(SchemaError::Kind::ParseFailed, parsed.error().message);
    }
    catalog = parse_schemastore_catalog(*parsed);
  }
  if (!catalog) {
    return error(SchemaError::Kind::ParseFailed, "not a SchemaStore catalog");
  }
  return std::move(*catalog);
}

CatalogResult fetch_schemastore_catalog(const std::optional<std::string>& proxy) {
  return fetch_schemastore_catalog_from(schemastore_catalog_url, build_agent(proxy));
}

} // namespace schema
