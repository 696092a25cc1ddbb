// The protocol form of completion items and the request's params decoder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/completion_handlers.hpp"

namespace {

using nlohmann::json;

// Both sides are compared as parsed JSON values, so member order does not matter, but an extra
// member does: an unset detail written as null or an empty string would fail the first check.
TEST(CompletionHandlers, ItemsCarryOnlyTheFieldsThatAreSet) {
  EXPECT_EQ(server::to_json(completion::make_item("a", completion::CompletionItemKind::Value)),
            json::parse(R"({"label": "a", "kind": 12})"));
  auto item = completion::make_item("old", completion::CompletionItemKind::Field);
  item.detail = "string";
  item.documentation = "Gone *now*";
  item.sort_text = "~old";
  // The flag has to come out as "tags": [1] in the expected value.
  item.deprecated = true;
  // Deprecation shows as the tag only, never as the item's own `deprecated` member.
  EXPECT_EQ(server::to_json(item), json::parse(R"({"label": "old", "kind": 5, "detail": "string",
      "documentation": {"kind": "markdown", "value": "Gone *now*"}, "sortText": "~old",
      "tags": [1]})"));
  auto snippet = completion::make_item("(all required)", completion::CompletionItemKind::Snippet);
  snippet.insert_text = "a: ${1:}";
  snippet.insert_text_format = completion::InsertTextFormat::Snippet;
  // The raw string needs its own delimiter j because the label ends in a parenthesis followed by a
  // quote, which would close a plain R"( literal early.
  EXPECT_EQ(server::to_json(snippet), json::parse(R"j({"label": "(all required)", "kind": 15,
      "insertText": "a: ${1:}", "insertTextFormat": 2})j"));
}

TEST(CompletionHandlers, ParamsNeedADocumentAndAPosition) {
  // The "context" member is sent as well, to show that members beyond the two needed ones do not
  // cause a refusal.
  auto ok =
      server::decode_document_position(json::parse(R"({"textDocument": {"uri": "file:///a/b.yaml"},
      "position": {"line": 3, "character": 7}, "context": {"triggerKind": 1}})"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->uri, "file:///a/b.yaml");
  EXPECT_EQ(ok->position, (lsp_types::Position{3, 7}));
  // Each text is valid JSON, so json::parse succeeds and the refusal has to come from the decoder.
  for (const char* bad : {R"({"position": {"line": 0, "character": 0}})",
                          R"({"textDocument": {"uri": "file:///a.yaml"}})",
                          R"({"textDocument": {"uri": "not a url"}, "position": {"line": 0,
                              "character": 0}})",
                          R"({"textDocument": {"uri": "file:///a.yaml"}, "position": {"line": -1,
                              "character": 0}})",
                          R"([])"})
    EXPECT_FALSE(server::decode_document_position(json::parse(bad))) << bad;
}

} // namespace
