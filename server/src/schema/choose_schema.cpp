/*
 * Tries the schema sources in a fixed order and returns at the first hit, so the catalog is asked
 * for only when everything local has failed to match.
 */
#include "schema/choose_schema.hpp"

#include "schema/association/glob.hpp"
#include "schema/association/kubernetes.hpp"
#include "url/url.hpp"
#include "yaml_parser/ascii.hpp"

namespace schema {

std::string uri_path(std::string_view uri) {
  auto parsed = url::parse(uri);
  return parsed ? std::string(parsed->pathname()) : std::string();
}

SchemaChoice choose_schema(std::string_view uri, const std::optional<std::string>& schema_comment,
                           const std::vector<yaml_parser::Document>& documents,
                           const ChoiceSettings& settings, const SchemaStoreCatalog* catalog) {
  using Kind = SchemaChoice::Kind;
  using Source = SchemaChoice::Source;
  // The document's own comment decides alone, even when its URL is later refused.
  if (schema_comment) {
    if (yaml_parser::ascii::equals_ignoring_case(*schema_comment, "none"))
      return {Kind::Off, {}};
    // Source keeps its default, comment, here; Off, None and NeedsCatalog results carry that
    // default too, so it has meaning only for Url.
    return {Kind::Url, *schema_comment};
  }

  // Empty when the URI does not parse; the globs are still tried against it, and Kubernetes
  // detection needs no path.
  const std::string path = uri_path(uri);
  for (const auto& entry : settings.associations)
    if (association::glob_matches_inner(entry.pattern, path))
      return {Kind::Url, entry.url, Source::setting};

  if (auto resource = association::detect_kubernetes_resource(documents))
    return {Kind::Url,
            association::kubernetes_schema_url(resource->first, resource->second,
                                               settings.kubernetes_version),
            Source::kubernetes};

  // Tested before the null check, so with the store switched off a null catalog gives None instead
  // of NeedsCatalog.
  if (!settings.schema_store)
    return {Kind::None, {}};
  if (catalog == nullptr)
    return {Kind::NeedsCatalog, {}};
  if (auto url = match_schemastore(path, *catalog))
    return {Kind::Url, std::move(*url), Source::catalog};
  return {Kind::None, {}};
}

} // namespace schema
