// The schema cache (normalized schema URL -> raw document and compiled schema) and the state of
// one top-level load that borrows it. Entries are never replaced or removed. Both raw document
// and schema are immutable and shared, so a reference into a cached document reads it in place
// and taking a schema out of the cache copies one pointer.
#pragma once

#include "schema/model.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace schema {

struct CachedSchema {
  JsonPtr raw;      ///< the document as downloaded; references into it are resolved against it
  SchemaPtr schema; ///< its compiled form
};

struct SchemaCache {
  std::unordered_map<std::string, CachedSchema> entries;

  /// Stores the pair under `url` unless `url` is already present, in which case the existing
  /// entry stays and the new values are dropped.
  void insert(std::string url, JsonPtr raw, SchemaPtr schema);

  /// The entry for exactly this URL text, or nullptr. Never downloads.
  const CachedSchema* find(std::string_view url) const;
};

/// One top-level schema load: the cache lent to it (moved in by the server and moved back when
/// the load ends), the URLs tried for references so far (at most `limits::max_remote_documents`),
/// the proxy setting used for every download, and the documents the load has read by normalized
/// URL (the document loaded and those its references reach, downloaded before anything is
/// compiled). Owned by the load; never shared. The compiler only reads it.
struct ParseContext {
  SchemaCache cache;
  std::unordered_set<std::string> fetched_urls;
  std::optional<std::string> proxy;
  std::unordered_map<std::string, JsonPtr> documents{};

  /// The document read under `url` in this load, else the cached raw document, else nullptr.
  JsonPtr find_document(std::string_view url) const;
};

} // namespace schema
