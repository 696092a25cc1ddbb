// Which schema applies to a document: its own "$schema=" comment decides alone ("none" switches
// schemas off), then the first `schemas` setting whose glob matches the URI's path, then a
// Kubernetes resource, then the public catalog's file patterns when the catalog is on. A plain
// function of what it reads of a document (its URI, its "$schema=" comment, its loaded
// documents) and settings values: the caller fetches the catalog when asked to. Part of the
// schema library: it reads the catalog, and the association helpers (globs, Kubernetes) below it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schema/catalog.hpp"
#include "yaml_parser/node.hpp"

namespace schema {

/// One entry of the `schemas` setting: documents whose URI path matches `pattern` get the
/// schema at `url`.
struct SchemaAssociation {
  std::string pattern; ///< glob over the URI's path component, percent-escapes kept
  std::string url;     ///< schema URL as written in the setting (not yet normalized)
  friend bool operator==(const SchemaAssociation&, const SchemaAssociation&) = default;
};

struct SchemaChoice {
  enum class Kind {
    None,         ///< nothing matched
    Off,          ///< the document's "$schema=none" comment switches schemas off
    Url,          ///< `url`, as written where it was found (not yet checked or normalized)
    NeedsCatalog, ///< only the catalog can still match and the caller passed none
  };
  /// Where a `Url` came from: the user named it (the document's comment, the `schemas` setting)
  /// or the server guessed it (a Kubernetes resource, the catalog).
  enum class Source { comment, setting, kubernetes, catalog };
  Kind kind = Kind::None;
  std::string url;
  Source source = Source::comment;
  friend bool operator==(const SchemaChoice&, const SchemaChoice&) = default;
};

/// The settings values the choice reads.
struct ChoiceSettings {
  std::vector<SchemaAssociation> associations; ///< in the settings map's order
  std::string kubernetes_version;
  bool schema_store = true;
};

/// Chooses the schema of the document at `uri` whose "$schema=" comment reads `schema_comment`
/// (absent when it has none) and whose text loaded to `documents` (empty when it did not load).
/// `catalog` may be null: then a document that only the catalog could match gives
/// `NeedsCatalog`. No I/O, no lock.
SchemaChoice choose_schema(std::string_view uri, const std::optional<std::string>& schema_comment,
                           const std::vector<yaml_parser::Document>& documents,
                           const ChoiceSettings& settings, const SchemaStoreCatalog* catalog);

/// The path component of a document URI as written (percent-escapes kept): what globs and the
/// catalog's file patterns are matched against. Empty for a text that is no URL.
std::string uri_path(std::string_view uri);

} // namespace schema
