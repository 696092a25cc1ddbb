/*
 * Stores and looks up downloaded schemas by exact URL text, with one load's own documents taking
 * precedence over the cache it borrowed.
 */
#include "schema/cache.hpp"

#include <utility>

namespace schema {

void SchemaCache::insert(std::string url, JsonPtr raw, SchemaPtr schema) {
  entries.try_emplace(std::move(url), CachedSchema{std::move(raw), std::move(schema)});
}

const CachedSchema* SchemaCache::find(std::string_view url) const {
  // unordered_map<std::string> has no heterogeneous lookup without a transparent hash.
  const auto it = entries.find(std::string(url));
  // Points into the map: later inserts may rehash it but do not move its elements, so the pointer
  // holds while the entry exists.
  return it != entries.end() ? &it->second : nullptr;
}

JsonPtr ParseContext::find_document(std::string_view url) const {
  const std::string key(url);
  if (const auto it = documents.find(key); it != documents.end()) {
    return it->second;
  }
  const auto it = cache.entries.find(key);
  return it != cache.entries.end() ? it->second.raw : nullptr;
}

} // namespace schema
