// A catalog written as text for the catalog tests: one line per entry, "url: pattern, pattern".
#pragma once

#include "schema/catalog.hpp"

#include <string>

namespace catalog_testing {

inline std::string describe(const schema::SchemaStoreCatalog& catalog) {
  std::string text;
  for (const schema::SchemaStoreEntry& entry : catalog.schemas) {
    text += entry.url + ":";
    for (std::size_t i = 0; i < entry.file_match.size(); ++i) {
      text += (i == 0 ? " " : ", ") + entry.file_match[i];
    }
    text += "\n";
  }
  return text;
}

} // namespace catalog_testing
