#include "schema/cache.hpp"

#include <utility>

namespace schema {

void SchemaCache::insert(std::string url, JsonPtr raw, SchemaPtr schema) {
  entries.try_emplace(std::move(url), CachedSchema{std::move(raw), std::move(schema)});
}

const CachedSchema* SchemaCache::find(std::string_view url) const {
  // unordered_map<std::string> has no heterogeneous lookup without a transparent hash.
  const auto it = entries.find(std::string(url));
  return it != entries.end() ? &it->second : nullptr;
}

} // namespace schema
