// The catalog reduction over any bytes: whatever JSON they hold, the reduction never crashes or
// throws, every entry it keeps has at least one pattern naming a YAML file, and a lookup returns
// the URL of an entry with a matching pattern, the first such entry. Bytes that are not JSON are
// read as lines, every three lines one element (url, pattern, pattern), so that arbitrary
// patterns reach the extension rule and the matcher as well.
#include "schema/association/glob.hpp"
#include "schema/catalog.hpp"
#include "json/parse.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  json::ParseResult document = json::parse(text, 64);
  if (!document) {
    json::Value schemas = json::Value::array();
    std::size_t start = 0;
    json::Value element;
    for (int line = 0; start <= text.size(); ++line) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      const std::string line_text(text.substr(start, end - start));
      if (line % 3 == 0) {
        element = {{"url", line_text}, {"fileMatch", json::Value::array()}};
      } else {
        element["fileMatch"].push_back(line_text);
      }
      if (line % 3 == 2 || end == text.size()) {
        schemas.push_back(std::move(element));
        element = json::Value();
      }
      start = end + 1;
    }
    document = json::Value{{"schemas", std::move(schemas)}};
  }
  const std::optional<schema::SchemaStoreCatalog> catalog =
      schema::parse_schemastore_catalog(*document);
  if (!catalog) {
    require(!document->is_object() || !document->contains("schemas") ||
            !(*document)["schemas"].is_array());
    return 0;
  }
  for (const schema::SchemaStoreEntry& entry : catalog->schemas) {
    require(!entry.file_match.empty());
    for (const std::string& pattern : entry.file_match) {
      const std::size_t dot = pattern.rfind('.');
      require(dot != std::string::npos && dot > 0);
    }
  }
  const std::string_view paths[] = {"/home/u/proj/.gitlab-ci.yml", "/a.yml", "/p/q/compose.yaml",
                                    "", "/x%20y/z.YML"};
  for (const std::string_view path : paths) {
    const std::optional<std::string> url = schema::match_schemastore(path, *catalog);
    std::optional<std::string> first;
    for (const schema::SchemaStoreEntry& entry : catalog->schemas) {
      for (const std::string& pattern : entry.file_match) {
        if (!first && schema::association::glob_matches_inner(pattern, path)) {
          first = entry.url;
        }
      }
    }
    require(url == first);
  }
  return 0;
}
