/*
 * Turns a YAML text with a ^ at the cursor, and a schema given as JSON text, into completion items
 * or into one readable line per item for tests to compare. The marker is cut out and its byte
 * offset kept, a snapshot is built from the remaining text, and the offset goes to an editor
 * position and back before completion runs on it. Bad input is recorded as a test failure, but the
 * helpers still return a value, so the calling test goes on.
 */
#include "completion_fixture.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "completion/complete.hpp"
#include "document_store/snapshot.hpp"
#include "lsp_types/position.hpp"
#include "schema/compile.hpp"
#include "json/parse.hpp"

namespace completion_test {

schema::SchemaPtr compile(std::string_view schema_json) {
  // Empty text means completing without a schema; the null pointer is passed on as it is.
  if (schema_json.empty())
    return nullptr;
  auto parsed = json::parse(schema_json);
  EXPECT_TRUE(parsed.has_value()) << "schema is not JSON: " << schema_json;
  // EXPECT_TRUE does not leave the function, so this return keeps an empty result from being
  // dereferenced.
  if (!parsed)
    return nullptr;
  auto compiled = schema::parse_schema_with_root(*parsed, *parsed, std::nullopt, nullptr, 0);
  EXPECT_NE(compiled, nullptr) << "not a schema: " << schema_json;
  return compiled;
}

std::pair<std::string, std::uint32_t> strip_cursor(std::string_view marked) {
  const auto at = marked.find('^');
  EXPECT_NE(at, std::string_view::npos) << "no ^ in: " << marked;
  // Without a marker, at + 1 wraps to 0 and this search finds nothing either, so only the check
  // above fails.
  EXPECT_EQ(marked.find('^', at + 1), std::string_view::npos) << "two ^ in: " << marked;
  if (at == std::string_view::npos)
    return {std::string(marked), 0};
  std::string text(marked.substr(0, at));
  text += marked.substr(at + 1);
  return {text, static_cast<std::uint32_t>(at)};
}

namespace {

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

const char* kind_name(completion::CompletionItemKind kind) {
  switch (kind) {
  case completion::CompletionItemKind::Field:
    return "Field";
  case completion::CompletionItemKind::Value:
    return "Value";
  case completion::CompletionItemKind::Snippet:
    return "Snippet";
  }
  return "?";
}

} // namespace

// Keeps the order of the items. An unset field leaves no trace, while a detail that is set but
// empty still shows as " detail=".
std::vector<std::string> render(const completion::CompletionItems& items) {
  std::vector<std::string> out;
  for (const auto& item : items) {
    std::string line = item.label + " (" + kind_name(item.kind) + ")";
    if (item.detail)
      line += " detail=" + escaped(*item.detail);
    if (item.sort_text)
      line += " sort=" + escaped(*item.sort_text);
    if (item.insert_text)
      line += " insert=" + escaped(*item.insert_text);
    if (item.insert_text_format == completion::InsertTextFormat::Snippet)
      line += " snippet";
    if (item.deprecated)
      line += " deprecated";
    if (item.documentation)
      line += " doc=" + escaped(*item.documentation);
    out.push_back(std::move(line));
  }
  return out;
}

completion::CompletionItems complete(std::string_view marked, const schema::JsonSchema* schema,
                                     yaml_parser::ColumnUnit unit) {
  auto [text, offset] = strip_cursor(marked);
  auto snapshot = document_store::Snapshot::build("file:///t.yaml", 1, std::move(text), unit);
  const auto& index = snapshot->line_index();
  const auto position = lsp_types::position_at(index, offset);
  const auto back = lsp_types::offset_of(index, position);
  EXPECT_EQ(back, offset) << "the cursor does not survive the position round trip";
  return completion::complete_at(snapshot->documents(), index, back, schema);
}

std::vector<std::string> lines(std::string_view marked, std::string_view schema_json) {
  // Held in a local so that the schema outlives the raw pointer handed to complete().
  const auto schema = compile(schema_json);
  return render(complete(marked, schema.get()));
}

std::vector<std::string> sorted_lines(std::string_view marked, std::string_view schema_json) {
  auto out = lines(marked, schema_json);
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace completion_test
