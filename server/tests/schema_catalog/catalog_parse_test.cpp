// Reducing a catalog document to its YAML entries (the extension rule, skipped elements, what
// is not a catalog at all) and looking a document path up in it (catalog order decides).
#include "schema/catalog.hpp"

#include "describe.hpp"
#include "json/parse.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using catalog_testing::describe;

// The reduced catalog as text, or "not a catalog".
std::string check(std::string_view json_text) {
  // The parse result stays in a named variable because the catalog parser is handed a reference to
  // the value it owns.
  const json::ParseResult document = json::parse(json_text);
  // EXPECT, not ASSERT: ASSERT returns without a value, so it cannot be used in a function that
  // returns a string. The test goes on after a failure here, which is why the guard below must
  // come before the dereference.
  EXPECT_TRUE(document.has_value()) << json_text;
  if (!document) {
    return "bad JSON";
  }
  // Two outcomes must stay apart: an empty optional means the document is no catalog at all, while
  // a catalog without entries is a success and is described as "".
  const auto catalog = schema::parse_schemastore_catalog(*document);
  return catalog ? describe(*catalog) : "not a catalog";
}

// One document and the text check() must give for it. Each entry adds a line ending in "\n", so an
// expected "" means a catalog that kept no entries, not a refusal.
struct ParseCase {
  const char* name;
  const char* json;
  const char* expected;
};

// A wrong root or a wrong "schemas" refuses the whole document, but a bad element costs only
// itself. In the malformed case eight of the nine elements give nothing; the ninth loses 1, null
// and the object from its patterns and is left with "good: *.yml".
TEST(ParseSchemastoreCatalog, Documents) {
  const ParseCase cases[] = {
      {"root is an array", R"([{"url": "u", "fileMatch": ["*.yml"]}])", "not a catalog"},
      {"schemas is an object", R"({"schemas": {"url": "u", "fileMatch": ["*.yml"]}})",
       "not a catalog"},
      {"no schemas", R"({"version": 1})", "not a catalog"},
      {"root is a string", R"("schemas")", "not a catalog"},
      {"empty schemas", R"({"schemas": []})", ""},
      {"other members ignored",
       R"({"$schema": "x", "version": 1, "schemas": [
            {"name": "A", "description": "d", "url": "https://a/s.json",
             "fileMatch": ["*.yml", "a.yaml"], "versions": {"1": "v"}}]})",
       "https://a/s.json: *.yml, a.yaml\n"},
      {"only JSON and TOML patterns: no entry",
       R"({"schemas": [{"url": "u", "fileMatch": ["*.json", "*.toml"]}]})", ""},
      {"YAML patterns kept in order, others dropped",
       R"({"schemas": [{"url": "u", "fileMatch": ["*.json", "b.yaml", "*.toml", "a.yml"]}]})",
       "u: b.yaml, a.yml\n"},
      {"malformed elements skipped, later ones still read",
       R"({"schemas": [
            {"url": 5, "fileMatch": ["*.yml"]},
            {"url": "no-file-match"},
            {"url": "file-match-string", "fileMatch": "*.yml"},
            {"fileMatch": ["*.yml"]},
            "text", null, 7, ["u", ["*.yml"]],
            {"url": "good", "fileMatch": [1, null, {"p": "*.yml"}, "*.yml"]}]})",
       "good: *.yml\n"},
      {"url kept as written, not checked",
       R"({"schemas": [{"url": "not a url", "fileMatch": ["x.yml"]}]})", "not a url: x.yml\n"},
      {"duplicate members: the last wins",
       R"({"schemas": [{"url": "first", "url": "second", "fileMatch": ["x.yml"]}]})",
       "second: x.yml\n"},
      {"entries keep catalog order",
       R"({"schemas": [{"url": "b", "fileMatch": ["b.yml"]}, {"url": "a", "fileMatch": ["a.yml"]}]})",
       "b: b.yml\na: a.yml\n"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.json), c.expected);
  }
}

// The file extension of a pattern read as a path: the last non-empty component, the text after
// its last "." unless that "." starts the name; "yml" or "yaml" in any ASCII letter case.
TEST(ParseSchemastoreCatalog, ExtensionRule) {
  // The position of the last "." in the last component decides: in "..yml" it is at index 1, so
  // the extension is "yml"; in ".yml" it is at index 0, so there is none. "*.yml.j2" has the
  // extension "j2".
  const struct {
    const char* pattern;
    bool kept;
  } cases[] = {
      {"*.yml", true},
      {"**/*.YAML", true},
      {"*.Yml", true},
      {"docker-compose.yml", true},
      {".gitlab-ci.yml", true},
      {"a/b/.x.yaml", true},
      {"**/x.yml/", true}, // a trailing "/" is ignored
      {"x.yml//", true},
      {"..yml", true}, // the last "." is not the first character
      {"a..yml", true},
      {"*.json", false},
      {"*.yml.j2", false},
      {".yamllint", false},
      {".yml", false}, // the name is just ".yml"
      {"dir/.yml", false},
      {"x.yml/a", false},
      {"x.yml/", true},
      {"yml", false},
      {"", false},
      {"/", false},
      {"*.ymll", false},
      {"*.y\xC3\xA1ml", false},
      {"*.YML\xC2\xA0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Built as a value, not parsed from text, so a pattern needs no JSON escaping. It amounts to
    // {"schemas": [{"url": "u", "fileMatch": [pattern]}]}.
    json::Value document = {
        {"schemas", json::Value::array({{{"url", "u"}, {"fileMatch", {c.pattern}}}})}};
    const auto catalog = schema::parse_schemastore_catalog(document);
    ASSERT_TRUE(catalog.has_value());
    // The single pattern is the entry's only one, and an entry left without patterns is dropped,
    // so the entry count shows whether the pattern was kept.
    EXPECT_EQ(catalog->schemas.size(), c.kept ? 1u : 0u);
  }
}

// Parses a catalog the test relies on. If either step fails, the failure is recorded and an empty
// catalog comes back, so the caller still has something valid to use.
schema::SchemaStoreCatalog catalog_of(std::string_view json_text) {
  const json::ParseResult document = json::parse(json_text);
  EXPECT_TRUE(document.has_value());
  auto catalog = document ? schema::parse_schemastore_catalog(*document) : std::nullopt;
  EXPECT_TRUE(catalog.has_value());
  return catalog.value_or(schema::SchemaStoreCatalog{});
}

TEST(MatchSchemastore, FirstMatchingEntryWins) {
  // The order matters: "/home/u/proj/.gitlab-ci.yml" also fits both patterns of any-ci.json, but
  // gitlab.json stands earlier and wins. The last entry repeats the docker-compose pattern for the
  // same reason.
  const auto catalog = catalog_of(R"({"schemas": [
      {"url": "https://s/compose.json", "fileMatch": ["compose.yml", "**/docker-compose.yml"]},
      {"url": "https://s/gitlab.json", "fileMatch": ["**/.gitlab-ci.yml"]},
      {"url": "https://s/bare.json", "fileMatch": [".gitlab-ci.yml"]},
      {"url": "https://s/any-ci.json", "fileMatch": ["**/*-ci.yml", "**/.gitlab-ci.yml"]},
      {"url": "https://s/abs.json", "fileMatch": ["/etc/app/config.yaml"]},
      {"url": "https://s/second.json", "fileMatch": ["*.yml", "**/docker-compose.yml"]}]})");
  const struct {
    const char* path;
    // No match is an empty optional, distinct from an entry whose URL is an empty string.
    std::optional<std::string> expected;
  } cases[] = {
      {"/home/u/proj/.gitlab-ci.yml", "https://s/gitlab.json"},
      {"/home/u/proj/docker-compose.yml", "https://s/compose.json"}, // earlier entry wins
      {"/home/u/proj/compose.yml", std::nullopt}, // a bare name never matches a path
      {"/p/build-ci.yml", "https://s/any-ci.json"},
      {"/etc/app/config.yaml", "https://s/abs.json"},
      {"/etc/app/config.yml", std::nullopt},
      {"/p/other.yml", std::nullopt},          // "*.yml" cannot cross the leading "/"
      {"/p/Docker-Compose.yml", std::nullopt}, // case-sensitive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(schema::match_schemastore(c.path, catalog), c.expected);
  }
}

// With no entries there is nothing to compare, so even an empty path gives an empty optional.
TEST(MatchSchemastore, EmptyCatalogMatchesNothing) {
  EXPECT_EQ(schema::match_schemastore("/a.yml", schema::SchemaStoreCatalog{}), std::nullopt);
  EXPECT_EQ(schema::match_schemastore("", schema::SchemaStoreCatalog{}), std::nullopt);
}

} // namespace
