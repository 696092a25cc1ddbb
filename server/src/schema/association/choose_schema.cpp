/*
 * Tries the schema sources in a fixed order and returns at the first that answers, matching the
 * settings globs and the catalog against one path from `uri_path`, and the Kubernetes test against
 * the parsed documents.
 */
#include "schema/association/choose_schema.hpp"

#include "schema/association/glob.hpp"
#include "schema/association/kubernetes.hpp"
#include "url/url.hpp"
#include "yaml_parser/ascii.hpp"

namespace schema::association {

std::string uri_path(std::string_view uri) {
  auto parsed = url::parse(uri);
  return parsed ? std::string(parsed->pathname()) : std::string();
}

SchemaChoice choose_schema(const document_store::Snapshot& snapshot, const ChoiceSettings& settings,
                           const SchemaStoreCatalog* catalog) {
  using Kind = SchemaChoice::Kind;
  using Source = SchemaChoice::Source;
  // The document's own comment decides alone, even when its URL is later refused.
  if (const auto& comment = snapshot.modelines().schema_url) {
    if (yaml_parser::ascii::equals_ignoring_case(*comment, "none"))
      return {Kind::Off, {}};
    // `source` keeps its default, `comment`.
    return {Kind::Url, *comment};
  }

  const std::string path = uri_path(snapshot.uri());
  for (const auto& association : settings.associations)
    if (glob_matches_inner(association.pattern, path))
      return {Kind::Url, association.url, Source::setting};

  // Stands before the catalog switch, so a Kubernetes resource is recognized even with the catalog
  // off.
  if (auto resource = detect_kubernetes_resource(snapshot.documents()))
    return {Kind::Url,
            kubernetes_schema_url(resource->first, resource->second, settings.kubernetes_version),
            Source::kubernetes};

  if (!settings.schema_store)
    return {Kind::None, {}};
  // Must follow the `schema_store` test, or a caller with the catalog off would be asked to fetch
  // it.
  if (catalog == nullptr)
    return {Kind::NeedsCatalog, {}};
  if (auto url = match_schemastore(path, *catalog))
    return {Kind::Url, std::move(*url), Source::catalog};
  return {Kind::None, {}};
}

} // namespace schema::association
