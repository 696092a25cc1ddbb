// The params decoders of the routed methods: what each refuses, and the message the editor gets
// for it (as the "message" of an invalid-params answer), and what each reads from params it
// takes. A row per refusal: the decoder, the params as sent, the message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/params.hpp"

namespace {

using nlohmann::json;

// The message a decoder refuses `params` with; empty when it takes them.
template <class T> std::string refusal(lsp::Decoded<T> (*decode)(json), const std::string& params) {
  // The text must be valid JSON, since json::parse throws otherwise and the row would never reach
  // the decoder. T is deduced from the function pointer, so callers just name the decoder. An
  // empty result stands for acceptance, which is why rows that should be taken expect "".
  auto decoded = decode(json::parse(params));
  return decoded ? std::string() : decoded.error().description;
}

TEST(Params, EachDecoderNamesWhatItRefuses) {
  // The decoders return different Decoded types, so they cannot share one function pointer type.
  // Each is wrapped in a lambda from text to message, and std::function lets all of them sit in
  // one table.
  struct Row {
    // Used only as a label in the failure output.
    const char* decoder;
    std::function<std::string(const std::string&)> refuses;
    std::string params;
    std::string message;
  };
  const auto document = [](const std::string& p) { return refusal(server::decode_document, p); };
  const auto position = [](const std::string& p) {
    return refusal(server::decode_document_position, p);
  };
  const auto references = [](const std::string& p) {
    return refusal(server::decode_references, p);
  };
  const auto rename = [](const std::string& p) { return refusal(server::decode_rename, p); };
  const auto formatting = [](const std::string& p) {
    return refusal(server::decode_formatting, p);
  };
  const auto range_formatting = [](const std::string& p) {
    return refusal(server::decode_range_formatting, p);
  };
  const auto on_type = [](const std::string& p) {
    return refusal(server::decode_on_type_formatting, p);
  };
  const auto code_action = [](const std::string& p) {
    return refusal(server::decode_code_action, p);
  };
  const auto color = [](const std::string& p) {
    return refusal(server::decode_color_presentation, p);
  };
  const auto selection = [](const std::string& p) {
    return refusal(server::decode_selection_range, p);
  };
  // These fragments have no outer braces: a row adds "{" and "}" itself and can append further
  // members between them. For example "{" + at + "}" is a complete object with a document and a
  // position.
  const std::string doc = R"("textDocument": {"uri": "file:///w/a.yaml"})";
  const std::string at = doc + R"(, "position": {"line": 1, "character": 2})";
  const std::string range = R"("range": {"start": {"line": 0, "character": 0},
                                         "end": {"line": 1, "character": 0}})";
  // A refused row supplies what its decoder needs before the member under test, so the message can
  // be pinned to that one member: references first lacks "context", then has an empty one, then
  // has a number where a boolean belongs. Messages are compared in full, so changing the wording
  // in a decoder means changing its row here. On-type formatting is the lenient case: it refuses a
  // missing "ch" but takes a tabSize of -1, which the formatting decoder refuses.
  const Row rows[] = {
      {"document", document, "{}", "missing field `textDocument`"},
      {"document", document, R"({"textDocument": {}})", "missing field `uri`"},
      {"document", document, R"({"textDocument": {"uri": 3}})",
       "invalid type for `uri`, expected a string"},
      {"document", document, "{" + doc + "}", ""},
      {"position", position, "{" + doc + "}", "missing field `position`"},
      {"position", position, "{" + doc + R"(, "position": {"line": -1, "character": 0}})",
       "invalid type for `position`, expected a Position"},
      {"position", position, "{" + at + "}", ""},
      {"references", references, "{" + at + "}", "missing field `context`"},
      {"references", references, "{" + at + R"(, "context": {}})",
       "missing field `includeDeclaration`"},
      {"references", references, "{" + at + R"(, "context": {"includeDeclaration": 1}})",
       "invalid type for `includeDeclaration`, expected a boolean"},
      {"rename", rename, "{" + at + "}", "missing field `newName`"},
      {"rename", rename, "{" + at + R"(, "newName": 7})",
       "invalid type for `newName`, expected a string"},
      {"formatting", formatting, "{" + doc + "}", "missing field `options`"},
      {"formatting", formatting, "{" + doc + R"(, "options": {}})", "missing field `tabSize`"},
      {"formatting", formatting, "{" + doc + R"(, "options": {"tabSize": -2}})",
       "invalid type for `tabSize`, expected an unsigned integer"},
      {"range formatting", range_formatting, "{" + doc + R"(, "options": {"tabSize": 2}})",
       "missing field `range`"},
      {"range formatting", range_formatting,
       "{" + doc + R"(, "options": {"tabSize": 2}, "range": 1})",
       "invalid type for `range`, expected a range"},
      {"on-type formatting", on_type, "[]", "params must be an object"},
      {"on-type formatting", on_type, "{" + at + "}", "missing or invalid `ch`"},
      {"on-type formatting", on_type, "{" + at + R"(, "ch": "\n", "options": {"tabSize": -1}})",
       ""},
      {"code action", code_action, "{" + doc + "}", "missing or invalid `range`"},
      {"code action", code_action, "{" + doc + ", " + range + "}", ""},
      {"color presentation", color, "{}", "missing field `color`"},
      {"color presentation", color, R"({"color": {"red": 1, "blue": 0, "alpha": 1}})",
       "missing field `green`"},
      {"color presentation", color, R"({"color": {"red": 1, "green": "0", "blue": 0, "alpha": 1}})",
       "invalid type for `green`, expected a number"},
      {"selection", selection, "{" + doc + "}", "missing field `positions`"},
      {"selection", selection, "{" + doc + R"(, "positions": {}})",
       "invalid type for `positions`, expected a sequence"},
      {"selection", selection, "{" + doc + R"(, "positions": [{"line": 0}]})",
       "invalid type for `positions`, expected a list of positions"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row, with its
  // decoder label and params to tell them apart.
  for (const Row& row : rows)
    EXPECT_EQ(row.refuses(row.params), row.message) << row.decoder << ": " << row.params;
}

// What the decoders read: the URI in its serialized form (two spellings of one URL are one
// document), the flags and sizes as sent, a tab size past 32 bits saturated, a color component
// past the float range an infinity.
TEST(Params, DecodersReadTheMembersTheirHandlersUse) {
  // Serializing lowers the scheme, so FILE becomes file, but leaves the percent escape as written:
  // %7e is neither decoded to a tilde nor changed to upper case.
  auto document =
      server::decode_document(json::parse(R"({"textDocument": {"uri": "FILE:///w/%7e.yaml"}})"));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->uri, "file:///w/%7e.yaml");

  // The flag is sent as true so that a decoder which left it at false would be noticed.
  auto references = server::decode_references(json::parse(R"({"textDocument": {"uri": "file:///a"},
      "position": {"line": 3, "character": 4}, "context": {"includeDeclaration": true}})"));
  ASSERT_TRUE(references);
  EXPECT_EQ(references->position, (lsp_types::Position{3, 4}));
  EXPECT_TRUE(references->include_declaration);

  // 1099511627776 is 2 to the 40th, whose low 32 bits are all zero. Plain truncation would give a
  // tab size of 0, so the check for UINT32_MAX tells saturation from a narrowing cast.
  auto on_type =
      server::decode_on_type_formatting(json::parse(R"({"textDocument": {"uri": "file:///a"},
      "position": {"line": 5, "character": 0}, "ch": "\n", "options": {"tabSize": 1099511627776}})"));
  ASSERT_TRUE(on_type);
  EXPECT_EQ(on_type->line, 5u);
  // Inside the raw string the backslash and n are a JSON escape, which the parser turns into a
  // real line break. The C++ literal here is that same single character.
  EXPECT_EQ(on_type->ch, "\n");
  EXPECT_EQ(on_type->tab_size, UINT32_MAX);

  // All four numbers of the range are not alike, so swapping start with end, or line with
  // character, would show up in the comparison.
  auto range = server::decode_range_formatting(json::parse(R"({"textDocument": {"uri": "file:///a"},
      "options": {"tabSize": 4}, "range": {"start": {"line": 1, "character": 0},
      "end": {"line": 2, "character": 3}}})"));
  ASSERT_TRUE(range);
  EXPECT_EQ(range->tab_size, 4u);
  EXPECT_EQ(range->range, (lsp_types::Range{{1, 0}, {2, 3}}));

  // A float ends near 3.4e38, so 1e300 and its negative cannot be held and become infinities of
  // matching sign. They are accepted here rather than refused, so code that uses a color must
  // expect components that are not finite. Alpha is sent as an integer, which also counts as a
  // number.
  auto color = server::decode_color_presentation(
      json::parse(R"({"color": {"red": 1e300, "green": -1e300, "blue": 0.5, "alpha": 1}})"));
  ASSERT_TRUE(color);
  // isinf is true for both signs, so the comparison with zero is what proves the sign was kept.
  EXPECT_TRUE(std::isinf(color->color.red) && color->color.red > 0);
  EXPECT_TRUE(std::isinf(color->color.green) && color->color.green < 0);
  // 0.5 has an exact binary form, so narrowing it from double to float loses nothing and exact
  // equality is fair.
  EXPECT_EQ(color->color.blue, 0.5f);
}

} // namespace
