// Which schema a document gets, from plain values: the URI, the "$schema=" comment as the
// snapshot read it, the loaded documents, the settings and the catalog. Each row names what
// must win over what follows it in the order (comment, `schemas` setting, Kubernetes, catalog).
#include "schema/choose_schema.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "schema/association/kubernetes.hpp"
#include "yaml_parser/loader.hpp"

namespace {

using schema::ChoiceSettings;
using schema::SchemaChoice;
using Kind = SchemaChoice::Kind;
using Source = SchemaChoice::Source;

// The patterns overlap on purpose: "/w/docker-compose.yml" fits both, and the expected answer is
// the entry listed first. "/w/pod.yml" fits the second, so the Kubernetes row really has a catalog
// match to beat, while "/w/a.yaml" fits neither and can end in Kind::None.
const schema::SchemaStoreCatalog kCatalog{{
    {"https://catalog.test/compose.json", {"**/docker-compose.yml"}},
    {"https://catalog.test/any.json", {"**/*.yml"}},
}};

struct Row {
  const char* why;
  const char* uri;
  // std::nullopt means the document has no schema comment, so the choice falls through to the
  // later sources.
  std::optional<std::string> comment;
  const char* text;
  std::vector<schema::SchemaAssociation> associations;
  bool schema_store;
  // Null stands for a catalog not fetched yet. That gives NeedsCatalog only when schema_store is
  // on and no earlier source answered; the escaped-path row passes null too and still gets its
  // setting's URL.
  const schema::SchemaStoreCatalog* catalog;
  // The source is compared even when no URL was chosen: the None and NeedsCatalog rows expect an
  // empty url together with Source::comment.
  SchemaChoice expected;
};

// Flattens all three fields into one string, so a single EXPECT_EQ compares them together and a
// failure prints both sides. The enums appear as their numeric values.
std::string describe(const SchemaChoice& c) {
  return std::to_string(static_cast<int>(c.kind)) + " " + c.url + " " +
         std::to_string(static_cast<int>(c.source));
}

TEST(ChooseSchema, TheFirstSourceThatAnswersDecides) {
  // Rows about the comment and the settings use this text as well, so that Kubernetes detection
  // would also answer and the earlier source has something to win against.
  const char* const pod = "apiVersion: v1\nkind: Pod\n";
  // The version here must stay in step with kubernetes_version in the loop below: "1.30.0" gains a
  // "v" in the URL, and the kind Pod is lower-cased.
  const std::string pod_url = std::string(schema::association::kubernetes_schema_base) +
                              "v1.30.0-standalone-strict/pod-v1.json";
  const Row rows[] = {
      {"the comment beats a matching setting",
       "file:///w/a.yaml",
       "https://c.test/s.json",
       pod,
       {{"**/*.yaml", "https://set.test/s.json"}},
       true,
       &kCatalog,
       {Kind::Url, "https://c.test/s.json", Source::comment}},
      {"\"none\" in any case switches schemas off",
       "file:///w/a.yaml",
       "NoNe",
       pod,
       {{"**/*.yaml", "https://set.test/s.json"}},
       true,
       &kCatalog,
       {Kind::Off, "", Source::comment}},
      {"the first matching setting, in the settings' order",
       "file:///w/ci/a.yaml",
       std::nullopt,
       pod,
       {{"/w/other/*.yaml", "https://set.test/0.json"},
        {"/w/ci/*.yaml", "https://set.test/1.json"},
        {"**/*.yaml", "https://set.test/2.json"}},
       true,
       &kCatalog,
       {Kind::Url, "https://set.test/1.json", Source::setting}},
      {"settings match the URI's path, escapes kept",
       "file:///w/my%20dir/a.yaml",
       std::nullopt,
       "a: 1\n",
       {{"/w/my dir/a.yaml", "https://set.test/raw.json"},
        {"/w/my%20dir/a.yaml", "https://set.test/escaped.json"}},
       true,
       nullptr,
       {Kind::Url, "https://set.test/escaped.json", Source::setting}},
      {"a Kubernetes resource when no setting matches",
       "file:///w/pod.yml",
       std::nullopt,
       pod,
       {{"/elsewhere/*.yml", "https://set.test/s.json"}},
       true,
       &kCatalog,
       {Kind::Url, pod_url, Source::kubernetes}},
      {"the catalog last",
       "file:///w/docker-compose.yml",
       std::nullopt,
       "services: {}\n",
       {},
       true,
       &kCatalog,
       {Kind::Url, "https://catalog.test/compose.json", Source::catalog}},
      {"no catalog yet: the caller must fetch it",
       "file:///w/docker-compose.yml",
       std::nullopt,
       "services: {}\n",
       {},
       true,
       nullptr,
       {Kind::NeedsCatalog, "", Source::comment}},
      {"the catalog switched off",
       "file:///w/docker-compose.yml",
       std::nullopt,
       "services: {}\n",
       {},
       false,
       nullptr,
       {Kind::None, "", Source::comment}},
      {"nothing matches",
       "file:///w/a.yaml",
       std::nullopt,
       "a: 1\n",
       {},
       true,
       &kCatalog,
       {Kind::None, "", Source::comment}},
      {"a text that did not load still has its comment",
       "file:///w/a.yaml",
       "https://c.test/s.json",
       "a: [",
       {},
       true,
       &kCatalog,
       {Kind::Url, "https://c.test/s.json", Source::comment}},
  };
  for (const auto& row : rows) {
    auto loaded = yaml_parser::loader::load(row.text);
    // A failed load becomes an empty document list instead of a test failure; the "a: [" row needs
    // this to show that the comment alone decides.
    const std::vector<yaml_parser::Document> documents =
        loaded ? std::move(*loaded) : std::vector<yaml_parser::Document>{};
    ChoiceSettings settings;
    settings.associations = row.associations;
    settings.kubernetes_version = "1.30.0";
    settings.schema_store = row.schema_store;
    // A non-fatal check, so one wrong row does not hide the results of the rows after it.
    EXPECT_EQ(
        describe(schema::choose_schema(row.uri, row.comment, documents, settings, row.catalog)),
        describe(row.expected))
        << row.why;
  }
}

} // namespace
