// References to other documents during one load: joined onto the document's URL, checked by the
// URL policy, downloaded once into the load's cache (at most 20 documents, each URL tried once)
// and resolved inside the cached document. The loopback test server is the proxy for made-up
// hosts and counts every request.
#include "schema/download.hpp"

#include "schema/compile.hpp"
#include "schema/testing/describe.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "http_test_server.hpp"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using http_test::json_answer;

const std::string dir = "http://schemas.test/dir/";

class RemoteReferences : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(server.port(), 0) << "the test server could not listen";
    context.proxy = server.origin();
  }

  void serve(const std::string& name, std::string body) {
    server.set(dir + name, json_answer(std::move(body)));
  }
  std::size_t requests_for(const std::string& name) const { return server.count(dir + name); }

  // Loads `name` as a document schema with `context`, as the server's schema step does; "ok: "
  // and the compiled schema, or the failure's message.
  std::string load(const std::string& name) {
    schema::FetchResult result = schema::fetch_schema_raw(dir + name, context.proxy, &context);
    if (result) {
      return "ok: " + schema::testing::describe(result->schema);
    }
    return result.error().fmt();
  }

  // Starts the next load: a fresh set of tried URLs and read documents, the cache kept.
  void next_load() {
    context.fetched_urls.clear();
    context.documents.clear();
  }

  http_test::HttpTestServer server;
  schema::ParseContext context;
};

TEST_F(RemoteReferences, RelativeReferenceDownloadedOncePerLoad) {
  serve("root.json", R"({"properties":{
      "a":{"$ref":"other.json#/definitions/x"},
      "b":{"$ref":"other.json#/definitions/x"},
      "c":{"$ref":"./other.json#/definitions/y"},
      "d":{"$ref":"other.json#bee"},
      "e":{"$ref":"HTTP://SCHEMAS.TEST/dir/sub/../other.json#/definitions/x"}}})");
  serve("other.json", R"({"definitions":{
      "x":{"type":"integer"},
      "y":{"$ref":"#/definitions/x"},
      "z":{"$anchor":"bee","type":"boolean"}}})");
  EXPECT_EQ(load("root.json"), "ok: {properties={a:{type=integer}, b:{type=integer}, "
                               "c:{type=integer}, d:{type=boolean, anchor=\"bee\"}, "
                               "e:{type=integer}}}");
  EXPECT_EQ(requests_for("other.json"), 1u);
  EXPECT_EQ(context.fetched_urls, std::unordered_set<std::string>{dir + "other.json"});
  // the referenced document is cached in its own compile, with its raw document
  const schema::CachedSchema* cached = context.cache.find(dir + "other.json");
  ASSERT_NE(cached, nullptr);
  ASSERT_NE(cached->raw, nullptr);
  EXPECT_TRUE(cached->raw->contains("definitions"));
  EXPECT_EQ(schema::testing::describe(cached->schema),
            R"({definitions={x:{type=integer}, y:{type=integer}, )"
            R"(z:{type=boolean, anchor="bee"}}})");
  // the top-level document itself is the caller's to cache
  EXPECT_EQ(context.cache.find(dir + "root.json"), nullptr);
}

TEST_F(RemoteReferences, WholeDocumentTargetsAndMissingFragments) {
  serve("root.json", R"({"properties":{
      "a":{"$ref":"other.json"}, "b":{"$ref":"other.json#"},
      "c":{"$ref":"other.json#/nowhere"}, "d":{"$ref":"other.json#nobody"}}})");
  serve("other.json", R"({"title":"other"})");
  EXPECT_EQ(load("root.json"), R"(ok: {properties={a:{title="other"}, b:{title="other"}, )"
                               R"(c:{ref="other.json#/nowhere"}, d:{ref="other.json#nobody"}}})");
  EXPECT_EQ(requests_for("other.json"), 1u);
}

TEST_F(RemoteReferences, ReferencedDocumentsReachFurtherDocuments) {
  serve("root.json", R"({"properties":{"a":{"$ref":"other.json#/definitions/x"}}})");
  serve("other.json", R"({"definitions":{"x":{"properties":{"t":{"$ref":"third.json"}},
                                             "$id":"sub/x.json"},
                                         "unused":{"$ref":"fourth.json"}}})");
  serve("sub/third.json", R"({"type":"null"})");
  // the target's "$id" is the base of its references; only what the target reaches is read
  EXPECT_EQ(load("root.json"), R"(ok: {properties={a:{id="http://schemas.test/dir/sub/x.json", )"
                               R"(properties={t:{type=null}}}}})");
  EXPECT_EQ(requests_for("sub/third.json"), 1u);
  EXPECT_EQ(requests_for("fourth.json"), 0u);
  // each referenced document is cached in its own compile, which resolves among the load's
  // documents what they hold
  const schema::CachedSchema* other = context.cache.find(dir + "other.json");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(
      schema::testing::describe(other->schema),
      R"({definitions={unused:{ref="fourth.json"}, x:{id="http://schemas.test/dir/sub/x.json", )"
      R"(properties={t:{type=null}}}}})");
  EXPECT_NE(context.cache.find(dir + "sub/third.json"), nullptr);
}

TEST_F(RemoteReferences, ChainOfDocumentsEachFetchedOnce) {
  serve("a.json", R"({"properties":{"tz":{"$ref":"#/definitions/ntz"}},"definitions":{"ntz":{)"
                  R"("oneOf":[{"$ref":"mid.json"},{"$ref":"other.json#/definitions/tz"},)"
                  R"({"type":"null"}]}}})");
  serve("mid.json", R"({"$ref":"other.json#/definitions/tz"})");
  serve("other.json", R"({"definitions":{"tz":{"type":"string"}}})");
  EXPECT_EQ(load("a.json"),
            "ok: {properties={tz:{one_of=[{type=string}, {type=string}, {type=null}]}}, "
            "definitions={ntz:{one_of=[{type=string}, {type=string}, {type=null}]}}}");
  EXPECT_EQ(requests_for("a.json"), 1u);
  EXPECT_EQ(requests_for("mid.json"), 1u);
  EXPECT_EQ(requests_for("other.json"), 1u);
}

TEST_F(RemoteReferences, LocalTargetsKeepTheContext) {
  serve("root.json", R"({"properties":{"a":{"$ref":"#/definitions/d"}},
                         "definitions":{"d":{"$ref":"other.json"}}})");
  serve("other.json", R"({"title":"other"})");
  EXPECT_EQ(load("root.json"),
            R"(ok: {properties={a:{title="other"}}, definitions={d:{title="other"}}})");
  EXPECT_EQ(requests_for("other.json"), 1u);
}

TEST_F(RemoteReferences, AtMostTwentyDocumentsPerLoad) {
  std::string properties;
  std::string expected;
  for (int i = 0; i <= 20; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    serve("d" + n + ".json", R"({"title":"d)" + n + R"("})");
    properties += R"("p)" + n + R"(":{"$ref":"d)" + n + R"(.json"},)";
    expected += "p" + n + (i < 20 ? ":{title=\"d" + n + "\"}, " : ":{ref=\"d20.json\"}, ");
  }
  // met after the limit, but already cached: no download, nothing counted
  properties += R"("q":{"$ref":"d00.json"})";
  expected += R"(q:{title="d00"})";
  serve("root.json", R"({"properties":{)" + properties + "}}");
  EXPECT_EQ(load("root.json"), "ok: {properties={" + expected + "}}");
  EXPECT_EQ(context.fetched_urls.size(), 20u);
  EXPECT_EQ(requests_for("d00.json"), 1u);
  EXPECT_EQ(requests_for("d19.json"), 1u);
  EXPECT_EQ(requests_for("d20.json"), 0u);

  // the next load starts counting anew, and finds the first twenty in the cache
  next_load();
  EXPECT_EQ(
      load("root.json"), "ok: {properties={" + [&] {
        std::string all;
        for (int i = 0; i <= 20; ++i) {
          const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
          all += "p" + n + ":{title=\"d" + n + "\"}, ";
        }
        return all + R"(q:{title="d00"})";
      }() + "}}");
  EXPECT_EQ(context.fetched_urls, std::unordered_set<std::string>{dir + "d20.json"});
  EXPECT_EQ(requests_for("d00.json"), 1u);
  EXPECT_EQ(requests_for("d20.json"), 1u);
}

TEST_F(RemoteReferences, FailedUrlTriedOncePerLoad) {
  serve("root.json", R"({"properties":{
      "a":{"$ref":"missing.json#/x"}, "b":{"$ref":"missing.json#/y"},
      "c":{"$ref":"list.json"}, "d":{"$ref":"list.json"}}})");
  serve("list.json", "[1,2]"); // downloads, but is no schema
  const std::string unresolved = R"(ok: {properties={a:{ref="missing.json#/x"}, )"
                                 R"(b:{ref="missing.json#/y"}, c:{ref="list.json"}, )"
                                 R"(d:{ref="list.json"}}})";
  EXPECT_EQ(load("root.json"), unresolved);
  EXPECT_EQ(requests_for("missing.json"), 1u);
  EXPECT_EQ(requests_for("list.json"), 1u);
  EXPECT_EQ(context.fetched_urls.size(), 2u);
  EXPECT_TRUE(context.cache.entries.empty()); // a failure leaves no trace in the cache
  // the next load tries again
  next_load();
  EXPECT_EQ(load("root.json"), unresolved);
  EXPECT_EQ(requests_for("missing.json"), 2u);
}

TEST_F(RemoteReferences, CacheHitWithoutDownload) {
  const json::Value raw = *json::parse(R"({"definitions":{"x":{"type":"boolean"}}})");
  auto document = std::make_shared<const json::Value>(raw);
  context.cache.insert(dir + "cached.json", document,
                       schema::parse_schema_with_root(raw, raw, std::nullopt, nullptr, 0));
  serve("root.json", R"({"properties":{"a":{"$ref":"cached.json#/definitions/x"}}})");
  EXPECT_EQ(load("root.json"), "ok: {properties={a:{type=boolean}}}");
  EXPECT_EQ(requests_for("cached.json"), 0u);
  EXPECT_TRUE(context.fetched_urls.empty());
}

TEST_F(RemoteReferences, OwnUrlIsNotDownloadedAgain) {
  serve("root.json", R"({"properties":{"a":{"$ref":"root.json#/definitions/x"}},
                         "definitions":{"x":{"type":"string"}}})");
  EXPECT_EQ(load("root.json"), "ok: {properties={a:{type=string}}, definitions={x:{type=string}}}");
  EXPECT_EQ(requests_for("root.json"), 1u);
  EXPECT_TRUE(context.fetched_urls.empty());
}

TEST_F(RemoteReferences, RefusedOrUnjoinableUrlsAreNotTried) {
  serve("root.json", R"({"properties":{
      "a":{"$ref":"http://127.0.0.1/x.json"}, "b":{"$ref":"ftp://schemas.test/x.json"},
      "c":{"$ref":"http://[::1/x.json"}, "d":{"$ref":"//localhost/x.json"}}})");
  EXPECT_EQ(load("root.json"),
            R"(ok: {properties={a:{ref="http://127.0.0.1/x.json"}, )"
            R"(b:{ref="ftp://schemas.test/x.json"}, c:{ref="http://[::1/x.json"}, )"
            R"(d:{ref="//localhost/x.json"}}})");
  EXPECT_TRUE(context.fetched_urls.empty());
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(RemoteReferences, WithoutAContextNothingIsDownloaded) {
  serve("root.json", R"({"properties":{"a":{"$ref":"other.json"},
                         "b":{"$ref":"http://schemas.test/dir/other.json"}}})");
  serve("other.json", R"({"title":"other"})");
  schema::FetchResult result =
      schema::fetch_schema_raw(dir + "root.json", server.origin(), nullptr);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(schema::testing::describe(result->schema),
            R"({properties={a:{ref="other.json"}, b:{ref="http://schemas.test/dir/other.json"}}})");
  EXPECT_EQ(requests_for("other.json"), 0u);
}

TEST_F(RemoteReferences, RemoteSelfReferenceIsOneRecord) {
  // a self-reference inside the downloaded target links back to it, as a local one does, from
  // the one download
  serve("root.json", R"({"$ref":"other.json"})");
  serve("other.json", R"({"properties":{"a":{"$ref":"#"}}})");
  EXPECT_EQ(load("root.json"), "ok: {properties={a:^1}}");
  EXPECT_EQ(requests_for("other.json"), 1u);
}

TEST_F(RemoteReferences, ParallelLoadsKeepTheirOwnContexts) {
  // Loads run on several blocking-pool threads at once, each with its own context.
  serve("root.json", R"({"properties":{"a":{"$ref":"other.json#/definitions/x"}}})");
  serve("other.json", R"({"definitions":{"x":{"type":"integer"}}})");
  constexpr int loads = 4;
  std::vector<schema::ParseContext> contexts(loads);
  std::vector<std::string> results(loads);
  std::vector<std::thread> threads;
  for (int i = 0; i < loads; ++i) {
    contexts[i].proxy = server.origin();
    threads.emplace_back([&, i] {
      schema::FetchResult result =
          schema::fetch_schema_raw(dir + "root.json", contexts[i].proxy, &contexts[i]);
      results[i] = result ? schema::testing::describe(result->schema) : result.error().fmt();
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (int i = 0; i < loads; ++i) {
    EXPECT_EQ(results[i], "{properties={a:{type=integer}}}") << i;
    EXPECT_EQ(contexts[i].cache.entries.size(), 1u) << i;
  }
  EXPECT_EQ(requests_for("other.json"), static_cast<std::size_t>(loads));
}

} // namespace
