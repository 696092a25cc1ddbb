// Which schema applies to a document: its own "$schema=" comment decides alone ("none" switches
// schemas off), then the first `schemas` setting whose glob matches the URI's path, then a
// Kubernetes resource, then the public catalog's file patterns when the catalog is on. A plain
// function of a snapshot and settings values: the caller fetches the catalog when asked to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document_store/snapshot.hpp"
#include "schema/catalog.hpp"

namespace schema::association {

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

/// Chooses the schema of `snapshot`. `catalog` may be null: then a document that only the
/// catalog could match gives `NeedsCatalog`. No I/O, no lock.
SchemaChoice choose_schema(const document_store::Snapshot& snapshot, const ChoiceSettings& settings,
                           const SchemaStoreCatalog* catalog);

/// The path component of a document URI as written (percent-escapes kept): what globs and the
/// catalog's file patterns are matched against. Empty for a text that is no URL.
std::string uri_path(std::string_view uri);

} // namespace schema::association
