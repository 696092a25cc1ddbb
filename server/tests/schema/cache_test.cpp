// The schema cache keeps the first entry per URL; load failures have fixed messages.
#include "schema/cache.hpp"
#include "schema/error.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Both inserts use the same URL but differ in raw value (1 and 2) and title, so the checks on the
// entry show which insert won for each half. The size check rules out a second entry stored beside
// the first.
TEST(SchemaCache, FirstEntryStays) {
  schema::SchemaCache cache;
  auto first = std::make_shared<schema::JsonSchema>();
  first->title = "first";
  auto second = std::make_shared<schema::JsonSchema>();
  second->title = "second";
  const std::string url = "https://h.example/s.json";
  cache.insert(url, std::make_shared<const json::Value>(1), first);
  cache.insert(url, std::make_shared<const json::Value>(2), second);
  ASSERT_EQ(cache.entries.size(), 1u);
  const schema::CachedSchema* entry = cache.find(url);
  // The assertion stops the test on a null result, because the next lines dereference the pointer.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(*entry->raw, json::Value(1));
  EXPECT_EQ(entry->schema->title, "first");
  EXPECT_EQ(cache.find("https://h.example/S.json"), nullptr); // exact text only
}

TEST(SchemaError, Messages) {
  using K = schema::SchemaError::Kind;
  struct Case {
    schema::SchemaError error;
    std::string message;
  };
  // An empty detail shows how each kind treats it: the size and depth messages are complete
  // without one, while the content type message keeps its prefix, colon and trailing space.
  const std::vector<Case> cases = {
      {{K::UrlNotPermitted, "host '[::1]' is not permitted"},
       "URL not permitted: host '[::1]' is not permitted"},
      {{K::FetchFailed, "timeout"}, "Fetch failed: timeout"},
      {{K::SizeLimitExceeded, ""}, "Schema response exceeded size limit"},
      {{K::ParseFailed, "not a JSON Schema"}, "Schema parse failed: not a JSON Schema"},
      {{K::DepthLimitExceeded, ""}, "Schema nesting depth exceeded limit"},
      {{K::UnexpectedContentType, ""}, "Unexpected content type: "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.fmt(), c.message);
  }
}

} // namespace
