// Reference resolution: the depth rule, JSON pointers, anchors, self-references unrolled to
// the depth limit, references to other documents, and joining URIs.
#include "support.hpp"

#include "schema/cache.hpp"
#include "schema/compilation.hpp"
#include "schema/compile.hpp"
#include "schema/references.hpp"
#include "schema/resolve_uri.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using schema_test::compile_text;
using schema_test::describe;
using schema_test::parse_json;

std::string resolve(std::string_view reference, std::string_view document, std::uint64_t depth) {
  const json::Value root = parse_json(document);
  return describe(schema::resolve_ref(reference, root, std::nullopt, nullptr, depth));
}

TEST(ResolveRef, DepthRule) {
  const std::string doc = R"({"type":"string"})";
  EXPECT_EQ(resolve("#", doc, 0), "{type=string}");
  EXPECT_EQ(resolve("#", doc, 31), "{type=string}");
  // the target would compile at depth 33
  EXPECT_EQ(resolve("#", doc, 32), "nothing");
  EXPECT_EQ(resolve("#", doc, 33), "nothing");
}

TEST(ResolveRef, LocalTargets) {
  const std::string doc = R"({
    "definitions": {"a/b": {"type":"slash"}, "a~b": {"type":"tilde"}, "a%20b": {"type":"pct"},
                    "a b": {"type":"space"}, "list": [{"type":"first"}], "": {"type":"empty"}},
    "enum": [{"$anchor":"item","type":"in-enum"}],
    "properties": {"p": {"$anchor":"item","type":"in-properties"},
                   "q": {"$dynamicAnchor":"dyn","type":"dynamic"},
                   "r": {"$anchor":5,"type":"number-anchor"}}
  })";
  struct Case {
    std::string reference;
    std::string resolved;
  };
  const std::vector<Case> cases = {
      {"#/definitions/a~1b", "{type=slash}"},
      {"#/definitions/a~0b", "{type=tilde}"},
      {"#/definitions/a%20b", "{type=pct}"}, // no percent-decoding
      {"#/definitions/a b", "{type=space}"},
      {"#/definitions/list/0", "{type=first}"},
      {"#/definitions/list/00", "nothing"},
      {"#/definitions/", "{type=empty}"},
      {"#/definitions/missing", "nothing"},
      {"#/definitions/a~2b", "nothing"},
      {"#/enum", "nothing"}, // an array is not a schema
      // anchors: "enum" sorts before "properties", so the one inside "enum" wins
      {"#item", R"({type=in-enum, anchor="item"})"},
      {"#dyn", R"({type=dynamic, dynamic_anchor="dyn"})"},
      {"#5", "nothing"},
      {"#ITEM", "nothing"},
      {"#definitions", "nothing"}, // a name, not a pointer
      // other documents: nothing without a context
      {"other.json#/definitions/x", "nothing"},
      {"https://example.com/s.json", "nothing"},
      {"", "nothing"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve(c.reference, doc, 1), c.resolved) << c.reference;
  }
}

TEST(ResolveRef, AnchorSearchOrder) {
  const json::Value doc = parse_json(R"({
    "$anchor": "self",
    "b": [{"x": {"$anchor": "deep"}}, {"$anchor": "deep", "id": 2}],
    "a": {"$anchor": "shallow-late", "inner": {"$anchor": "deep", "id": 1}}
  })");
  EXPECT_EQ(schema::find_anchor_in_value("self", doc), &doc);
  // depth first in key order: "a" is searched completely before "b"
  const json::Value* deep = schema::find_anchor_in_value("deep", doc);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep, &doc["a"]["inner"]);
  EXPECT_EQ(schema::find_anchor_in_value("missing", doc), nullptr);
  EXPECT_EQ(schema::find_anchor_in_value("x", parse_json(R"("x")")), nullptr);
  const json::Value array = parse_json(R"([1, [{"$dynamicAnchor":"x"}], {"$anchor":"x"}])");
  EXPECT_EQ(schema::find_anchor_in_value("x", array), &array[1][0]);
}

TEST(ResolveRef, AnchorSearchSurvivesDeepNesting) {
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += R"({"a":)";
  text += R"({"$anchor":"bottom"})";
  for (int i = 0; i < 500; ++i)
    text += "}";
  const json::Value doc = parse_json(text);
  EXPECT_NE(schema::find_anchor_in_value("bottom", doc), nullptr);
}

TEST(ResolveRef, RemoteReferencesWithoutNetwork) {
  // other documents come from the load's cache; the policy refuses local hosts before any
  // attempt; a relative reference needs a base. Nothing here goes to the network.
  const json::Value other = parse_json(R"({"definitions":{"x":{"type":"integer"}}})");
  schema::ParseContext context;
  context.cache.insert("https://h.example/other.json", std::make_shared<const json::Value>(other),
                       schema::parse_schema_with_root(other, other, std::nullopt, nullptr, 0));
  const json::Value doc = parse_json(R"({"properties":{
      "a":{"$ref":"other.json#/definitions/x"},
      "b":{"$ref":"HTTPS://H.EXAMPLE:443/other.json#/definitions/x"},
      "c":{"$ref":"http://127.0.0.1/x.json"},
      "d":{"$ref":"other.json#/definitions/missing"}}})");
  const auto compiled = schema::parse_schema_with_root(
      doc, doc, std::string_view("https://h.example/s.json"), &context, 0);
  EXPECT_EQ(describe(compiled), R"({properties={a:{type=integer}, b:{type=integer}, )"
                                R"(c:{ref="http://127.0.0.1/x.json"}, )"
                                R"(d:{ref="other.json#/definitions/missing"}}})");
  EXPECT_TRUE(context.fetched_urls.empty());
  EXPECT_EQ(context.cache.entries.size(), 1u);

  // the same references without a context, or without a base for the relative ones
  EXPECT_EQ(describe(schema::parse_schema_with_root(
                doc, doc, std::string_view("https://h.example/s.json"), nullptr, 0)),
            R"({properties={a:{ref="other.json#/definitions/x"}, )"
            R"(b:{ref="HTTPS://H.EXAMPLE:443/other.json#/definitions/x"}, )"
            R"(c:{ref="http://127.0.0.1/x.json"}, d:{ref="other.json#/definitions/missing"}}})");
  EXPECT_EQ(
      describe(schema::resolve_ref("other.json#/definitions/x", doc, std::nullopt, &context, 1)),
      "nothing");
  EXPECT_EQ(describe(schema::resolve_ref("https://h.example/other.json#/definitions/x", doc,
                                         std::nullopt, &context, 1)),
            "{type=integer}");
  // past the depth limit nothing is looked up at all
  EXPECT_EQ(describe(schema::resolve_ref("https://h.example/other.json", doc, std::nullopt,
                                         &context, 33)),
            "nothing");
}

TEST(ResolveRef, LocalTargetKeepsItsBase) {
  // "#/definitions/d" compiles with the base it has where it stands: the root's "$id"
  const json::Value doc = parse_json(R"({"$id":"https://h.example/s.json",
    "properties":{"a":{"$ref":"#/definitions/d"}},
    "definitions":{"d":{"$id":"d.json"}}})");
  const auto compiled = schema::parse_schema_with_root(doc, doc, std::nullopt, nullptr, 0);
  EXPECT_EQ(describe(compiled),
            R"({id="https://h.example/s.json", properties={a:{id="https://h.example/d.json"}}, )"
            R"(definitions={d:{id="https://h.example/d.json"}}})");
}

TEST(ResolveRef, TargetBase) {
  const json::Value doc = parse_json(R"({"$id":"https://h.example/root/s.json",
    "definitions":{"a~b/c":{"$id":"sub/","definitions":{"x":{"$id":"x.json"}}},
                   "list":[{"id":"http://other.example/"},{"$id":5}],
                   "plain":{"definitions":{"y":{}}}}})");
  struct Case {
    std::string fragment;
    std::optional<std::string> document_base;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", "https://d.example/doc.json", "https://d.example/doc.json"},
      {"", std::nullopt, std::nullopt},
      // the root's "$id" applies to everything below it, the target's own "$id" does not
      {"/definitions", std::nullopt, "https://h.example/root/s.json"},
      {"/definitions/a~0b~1c", std::nullopt, "https://h.example/root/s.json"},
      {"/definitions/a~0b~1c/definitions/x", std::nullopt, "https://h.example/root/sub/"},
      {"/definitions/plain/definitions/y", std::nullopt, "https://h.example/root/s.json"},
      // an "id" counts when there is no "$id"; array items are passed by index
      {"/definitions/list/0/x", std::nullopt, "http://other.example/"},
      {"/definitions/list/1/x", std::nullopt, "https://h.example/root/s.json"},
      // an anchor: the root's "$id"
      {"bee", "https://d.example/doc.json", "https://h.example/root/s.json"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(schema::target_base(c.fragment, doc, c.document_base), c.expected) << c.fragment;
  }
}

// Follows `key` under "properties" for as long as it leads somewhere.
std::vector<const schema::JsonSchema*> property_chain(const schema::SchemaPtr& root,
                                                      const std::string& key) {
  std::vector<const schema::JsonSchema*> chain;
  const schema::JsonSchema* at = root.get();
  while (at != nullptr) {
    chain.push_back(at);
    if (!at->properties)
      break;
    const auto it = at->properties->find(key);
    at = it != at->properties->end() ? it->second.get() : nullptr;
  }
  return chain;
}

TEST(ResolveRef, SelfReferenceUnrollsToTheDepthLimit) {
  // the innermost level that is still followed is what comes back
  EXPECT_EQ(describe(compile_text(R"({"$ref":"#"})")), R"({ref="#"})");
  EXPECT_EQ(describe(compile_text(R"({"$ref":"#","type":"string"})")), R"({ref="#"})");
  // the root at depths 0, 3, ..., 30; the reference in the last copy sits at 31 and stays
  const auto compiled = compile_text(R"({"type":"object","properties":{"a":{"$ref":"#"}}})");
  const auto chain = property_chain(compiled, "a");
  ASSERT_EQ(chain.size(), 12u);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    EXPECT_TRUE(chain[i]->schema_type) << i;
  }
  EXPECT_EQ(describe(*chain.back()), R"({ref="#"})");
  // a reference one level deeper is met one level sooner
  const auto nested = compile_text(R"({"properties":{"a":{"properties":{"b":{"$ref":"#"}}}}})");
  std::size_t roots = 0;
  const schema::JsonSchema* at = nested.get();
  while (at->properties) {
    const schema::JsonSchema* a = at->properties->at("a").get();
    at = a->properties->at("b").get();
    ++roots;
  }
  // full roots at 0, 4, ..., 28; the reference in the last one sits at 30 and is still
  // followed: the target compiles at 32, where its "properties" no longer compile
  EXPECT_EQ(roots, 8u);
  EXPECT_EQ(describe(*at), "{}");
}

TEST(ResolveRef, ReferenceChains) {
  EXPECT_EQ(describe(compile_text(R"({"properties":{"x":{"$ref":"#/definitions/a"}},
      "definitions":{"a":{"$ref":"#/definitions/b"},"b":{"type":"integer"}}})")),
            "{properties={x:{type=integer}}, definitions={a:{type=integer}, b:{type=integer}}}");
  // two definitions referring to each other unroll until the limit, then stay references
  const auto loop = compile_text(R"({"$ref":"#/definitions/a",
      "definitions":{"a":{"$ref":"#/definitions/b"},"b":{"$ref":"#/definitions/a"}}})");
  EXPECT_EQ(describe(loop), R"({ref="#/definitions/a"})");
}

TEST(ResolveUri, Table) {
  struct Case {
    std::optional<std::string> base;
    std::string reference;
    std::optional<std::string> resolved;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "defs.json", std::nullopt},
      {std::nullopt, "https://h.example/a.json", "https://h.example/a.json"},
      // absolute: exactly as written, base or not
      {"https://b.example/x/", "HTTPS://H.EXAMPLE/a/../b.json", "HTTPS://H.EXAMPLE/a/../b.json"},
      {"https://b.example/x/y.json", "defs.json", "https://b.example/x/defs.json"},
      {"https://b.example/x/y.json", "../DEFS.json#/a", "https://b.example/DEFS.json#/a"},
      {"https://b.example/x/y.json#frag", "", "https://b.example/x/y.json"},
      {"https://b.example/x/y.json#frag", "#other", "https://b.example/x/y.json#other"},
      {"https://b.example/x/y.json", "//c.example/z", "https://c.example/z"},
      {"urn:example:root", "defs.json", std::nullopt}, // an opaque base cannot be joined
      {"not a url", "defs.json", std::nullopt},
      {"https://b.example/", "https://[::1", std::nullopt},
      {"https://b.example/", "a b.json", "https://b.example/a%20b.json"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> base =
        c.base ? std::optional<std::string_view>(*c.base) : std::nullopt;
    EXPECT_EQ(schema::resolve_uri(base, c.reference), c.resolved)
        << c.base.value_or("(none)") << " + " << c.reference;
  }
}

} // namespace

namespace {

TEST(ResolveInDocument, ReadsACachedDocumentInPlace) {
  // a document another load downloaded, as the cache holds it
  const schema::JsonPtr other = std::make_shared<const json::Value>(parse_json(R"({
    "definitions": {
      "a": {"$id": "sub/a.json", "properties": {"x": {"$ref": "#/definitions/b"},
                                                "y": {"$ref": "third.json"}}},
      "b": {"$anchor": "bee", "type": "integer"}}})"));
  const json::Value& before = *other;
  const std::string base = "https://h.example/dir/other.json";
  schema::detail::Compilation compilation;
  const auto first = compilation.resolve_in_document("/definitions/a", other, base, 1);
  const auto second = compilation.resolve_in_document("/definitions/a", other, base, 1);
  // the "$id" resolves against the document's URL; local references resolve in the document;
  // references from it to further documents stay unresolved
  EXPECT_EQ(describe(first),
            R"({id="https://h.example/dir/sub/a.json", )"
            R"(properties={x:{type=integer, anchor="bee"}, y:{ref="third.json"}}})");
  EXPECT_EQ(first, second); // one record for both references
  EXPECT_EQ(&*other, &before);
  EXPECT_EQ(describe(compilation.resolve_in_document("bee", other, base, 1)),
            R"({type=integer, anchor="bee"})");
  EXPECT_EQ(describe(compilation.resolve_in_document("", other, base, 31)), "{}");
  EXPECT_EQ(describe(compilation.resolve_in_document("", other, base, 32)), "nothing");
  EXPECT_EQ(describe(compilation.resolve_in_document("/missing", other, base, 1)), "nothing");
}

} // namespace
