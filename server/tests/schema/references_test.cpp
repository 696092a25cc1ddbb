// Reference resolution: targets compiled once whatever the depth, JSON pointers, anchors,
// self-references as cycles of records, annotations beside a reference, references to other
// documents, and joining URIs.
#include "support.hpp"

#include "schema/cache.hpp"
#include "schema/compilation.hpp"
#include "schema/compile.hpp"
#include "schema/limits.hpp"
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

std::string resolve(std::string_view reference, std::string_view document) {
  const json::Value root = parse_json(document);
  return describe(schema::resolve_ref(reference, root, std::nullopt, nullptr));
}

TEST(ResolveRef, DepthDoesNotChangeATarget) {
  EXPECT_EQ(resolve("#", R"({"type":"string"})"), "{type=string}");
  // A reference at the deepest level that compiles (32) is followed, and its target compiles
  // whole: it starts again at depth 0.
  std::string text = R"({"definitions":{"t":{"properties":{"x":{"type":"string"}}}},"not":)";
  for (int i = 1; i < 32; ++i)
    text += R"({"not":)";
  text += R"({"$ref":"#/definitions/t"})";
  text += std::string(32, '}');
  const auto compiled = compile_text(text);
  const schema::JsonSchema* at = compiled.get();
  for (int i = 0; i < 32; ++i) {
    ASSERT_TRUE(at->not_schema) << i;
    at = at->not_schema.get();
  }
  EXPECT_EQ(describe(*at), "{properties={x:{type=string}}}");
  EXPECT_EQ(at, compiled->definitions->at("t").get());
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
    EXPECT_EQ(resolve(c.reference, doc), c.resolved) << c.reference;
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
  EXPECT_EQ(describe(schema::resolve_ref("other.json#/definitions/x", doc, std::nullopt, &context)),
            "nothing");
  EXPECT_EQ(describe(schema::resolve_ref("https://h.example/other.json#/definitions/x", doc,
                                         std::nullopt, &context)),
            "{type=integer}");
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

TEST(ResolveRef, SelfReferenceIsACycleOfRecords) {
  // a reference that comes back to itself without reaching a schema stays a reference
  EXPECT_EQ(describe(compile_text(R"({"$ref":"#"})")), R"({ref="#"})");
  EXPECT_EQ(describe(compile_text(R"({"$ref":"#","type":"string"})")), R"({ref="#"})");
  // a schema that refers to itself is one record that links to itself
  const auto compiled = compile_text(R"({"type":"object","properties":{"a":{"$ref":"#"}}})");
  EXPECT_EQ(describe(compiled), "{type=object, properties={a:^1}}");
  EXPECT_EQ(compiled->properties->at("a").get(), compiled.get());
  const auto nested = compile_text(R"({"properties":{"a":{"properties":{"b":{"$ref":"#"}}}}})");
  EXPECT_EQ(describe(nested), "{properties={a:{properties={b:^2}}}}");
}

TEST(ResolveRef, RecursiveDefinitionsShareOneRecordAtEveryLevel) {
  // a group holds groups and leaves to any depth: every level is the same two records
  const auto compiled = compile_text(R"({"$ref":"#/definitions/group","definitions":{
      "group":{"type":"object","properties":{"children":{"type":"array",
               "items":{"oneOf":[{"$ref":"#/definitions/group"},{"$ref":"#/definitions/leaf"}]}}}},
      "leaf":{"type":"object","required":["test"],"additionalProperties":false,
              "properties":{"test":{"type":"string"}}}}})");
  ASSERT_TRUE(compiled);
  const schema::JsonSchema& group = *compiled;
  const auto& branches = *group.properties->at("children")->items->one_of;
  ASSERT_EQ(branches.size(), 2u);
  EXPECT_EQ(branches[0].get(), &group);
  EXPECT_EQ(describe(branches[1]), "{type=object, properties={test:{type=string}}, "
                                   "required=[test], additional_properties=false}");
}

TEST(ResolveRef, ReferenceChains) {
  EXPECT_EQ(describe(compile_text(R"({"properties":{"x":{"$ref":"#/definitions/a"}},
      "definitions":{"a":{"$ref":"#/definitions/b"},"b":{"type":"integer"}}})")),
            "{properties={x:{type=integer}}, definitions={a:{type=integer}, b:{type=integer}}}");
  // two definitions referring to each other never reach a schema
  const auto loop = compile_text(R"({"$ref":"#/definitions/a",
      "definitions":{"a":{"$ref":"#/definitions/b"},"b":{"$ref":"#/definitions/a"}}})");
  EXPECT_EQ(describe(loop), R"({ref="#/definitions/a"})");
  // a chain longer than the limit stays a reference
  EXPECT_EQ(schema::limits::max_reference_hops, 64u);
  for (const std::size_t links : {63u, 64u}) {
    std::string text = R"({"$ref":"#/definitions/d0","definitions":{)";
    for (std::size_t i = 0; i < links; ++i)
      text += "\"d" + std::to_string(i) + R"(":{"$ref":"#/definitions/d)" + std::to_string(i + 1) +
              "\"},";
    text += "\"d" + std::to_string(links) + R"(":{"type":"string"}}})";
    EXPECT_EQ(describe(compile_text(text)),
              links == 63u ? "{type=string}"
                           : R"({ref="#/definitions/d)" + std::to_string(links) + "\"}")
        << links;
  }
}

TEST(ResolveRef, AnnotationsBesideAReferenceWin) {
  // The property "p" of each schema, which refers to the definition "t"; "t" itself never changes.
  struct Case {
    std::string p;
    std::string t;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"({"$ref":"#/definitions/t","description":"Variables for every job"})",
       R"({"type":"object","description":"Env map","title":"Env"})",
       R"({type=object, title="Env", description="Variables for every job"})"},
      {R"({"$ref":"#/definitions/t","title":"T","default":{"a":1},"examples":[1,"x"],)"
       R"("deprecated":true})",
       R"({"type":"string","title":"inner","default":2,"examples":[3],"deprecated":false})",
       R"({type=string, title="T", default={"a":1}, examples=[1,"x"], deprecated=true})"},
      // a present null default wins too; "examples" that is no array is no annotation
      {R"({"$ref":"#/definitions/t","default":null,"examples":5})",
       R"({"type":"string","default":"x","examples":["y"]})",
       R"({type=string, default=null, examples=["y"]})"},
      // validation keywords beside a reference are still not read
      {R"({"$ref":"#/definitions/t","type":"integer","minLength":3,"description":"d"})",
       R"({"type":"string"})", R"({type=string, description="d"})"},
      // along a chain the annotation nearest to the use wins, field by field
      {R"({"$ref":"#/definitions/m","description":"outer"})",
       R"({"type":"string","description":"inner"})",
       R"({type=string, title="middle", description="outer"})"},
      // true and {} as targets: the annotations alone
      {R"({"$ref":"#/definitions/e","description":"anything"})", R"({})",
       R"({description="anything"})"},
      // a reference that does not resolve keeps only its text
      {R"({"$ref":"#/definitions/missing","description":"lost"})", R"({})",
       R"({ref="#/definitions/missing"})"},
  };
  for (const Case& c : cases) {
    const std::string text = R"({"properties":{"p":)" + c.p + R"(},"definitions":{"t":)" + c.t +
                             R"(,"e":true,"m":{"$ref":"#/definitions/t","title":"middle",)"
                             R"("description":"middle"}}})";
    const auto compiled = compile_text(text);
    ASSERT_TRUE(compiled) << c.p;
    EXPECT_EQ(describe(compiled->properties->at("p")), c.expected) << c.p;
    const json::Value t = parse_json(c.t);
    EXPECT_EQ(describe(compiled->definitions->at("t")),
              describe(schema::parse_schema_with_root(t, t, std::nullopt, nullptr, 0)))
        << c.p;
  }
  // a recursive target keeps its links: the annotated copy's child is the target itself
  const auto compiled = compile_text(R"({"properties":{"p":{"$ref":"#/definitions/n",
      "description":"outer"}},"definitions":{"n":{"description":"inner",
      "items":{"$ref":"#/definitions/n"}}}})");
  const schema::JsonSchema& p = *compiled->properties->at("p");
  EXPECT_EQ(p.description, "outer");
  EXPECT_EQ(p.items.get(), compiled->definitions->at("n").get());
  EXPECT_EQ(p.items->description, "inner");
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
  const auto first = compilation.resolve_in_document("/definitions/a", other, base);
  const auto second = compilation.resolve_in_document("/definitions/a", other, base);
  // the "$id" resolves against the document's URL; local references resolve in the document;
  // references from it to further documents stay unresolved
  EXPECT_EQ(describe(first),
            R"({id="https://h.example/dir/sub/a.json", )"
            R"(properties={x:{type=integer, anchor="bee"}, y:{ref="third.json"}}})");
  EXPECT_EQ(first, second); // one record for both references
  EXPECT_EQ(&*other, &before);
  EXPECT_EQ(describe(compilation.resolve_in_document("bee", other, base)),
            R"({type=integer, anchor="bee"})");
  // the whole document, and its definition "b" is the record the anchor names
  const auto whole = compilation.resolve_in_document("", other, base);
  ASSERT_TRUE(whole && whole->definitions);
  EXPECT_EQ(whole->definitions->at("b").get(),
            compilation.resolve_in_document("bee", other, base).get());
  EXPECT_EQ(describe(compilation.resolve_in_document("/missing", other, base)), "nothing");
}

} // namespace
