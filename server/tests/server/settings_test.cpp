// Reading the settings record from the JSON the editor sends: which values are taken, which
// refuse the whole record, and that unset stays apart from every value.
#include <gtest/gtest.h>

#include "server/settings.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace {

using server::Settings;
using server::settings_from_json;

// Parses with the server's own JSON reader, as the protocol layer does.
server::SettingsResult read(const std::string& text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return settings_from_json(parsed.value());
}

TEST(Settings, DefaultRecordHasEveryOptionalKeyUnset) {
  const Settings d = Settings::defaults();
  EXPECT_TRUE(d.custom_tags.empty());
  EXPECT_FALSE(d.key_ordering);
  EXPECT_TRUE(d.schemas.empty());
  EXPECT_FALSE(d.kubernetes_version || d.schema_store || d.format_print_width ||
               d.format_single_quote || d.format_preserve_quotes || d.http_proxy ||
               d.color_decorators || d.format_validation || d.yaml_version || d.validate ||
               d.hover || d.completion || d.max_items_computed || d.flow_style ||
               d.duplicate_keys || d.format_enforce_block_style || d.format_remove_duplicate_keys ||
               d.format_bracket_spacing || d.format_indent_sequences || d.format_enable ||
               d.format_respect_editorconfig);
  EXPECT_EQ(static_cast<int>(server::YamlVersion::V1_1), 0);
  EXPECT_EQ(static_cast<int>(server::YamlVersion::V1_2), 1);
}

// Texts that read into a record equal to the default one.
TEST(Settings, ValuesThatLeaveTheDefaultRecord) {
  for (const char* text : {
           "{}",
           "[]",
           R"({"hover": null, "formatPrintWidth": null, "yamlVersion": null})",
           R"({"Hover": "wrong type, but an unknown key"})",
           R"({"yaml": {"hover": false}})",
           R"({"unknown": [1, {"x": null}], "other": 1.5})",
           R"([[], false, {}, null, null])",
       }) {
    auto r = read(text);
    ASSERT_TRUE(r.has_value()) << text << ": " << r.error().message;
    EXPECT_EQ(*r, Settings::defaults()) << text;
  }
}

TEST(Settings, EveryKeyIsReadByName) {
  auto r = read(R"({
    "customTags": ["!a scalar", "!b"], "keyOrdering": true,
    "schemas": {"https://s/a.json": "*.k8s.yaml", "https://s/b.json": "b/**"},
    "kubernetesVersion": "", "schemaStore": false, "formatPrintWidth": 120,
    "formatSingleQuote": true, "formatPreserveQuotes": true, "httpProxy": "http://p:3128",
    "colorDecorators": false, "formatValidation": false, "yamlVersion": "1.1",
    "validate": false, "hover": false, "completion": false, "maxItemsComputed": 0,
    "flowStyle": "off", "duplicateKeys": "warning", "formatEnforceBlockStyle": true,
    "formatRemoveDuplicateKeys": true, "formatBracketSpacing": false,
    "formatIndentSequences": false, "formatEnable": false, "formatRespectEditorconfig": false})");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  Settings want;
  want.custom_tags = {"!a scalar", "!b"};
  want.key_ordering = true;
  want.schemas = {{"https://s/a.json", "*.k8s.yaml"}, {"https://s/b.json", "b/**"}};
  want.kubernetes_version = "";
  want.schema_store = false;
  want.format_print_width = 120;
  want.format_single_quote = true;
  want.format_preserve_quotes = true;
  want.http_proxy = "http://p:3128";
  want.color_decorators = false;
  want.format_validation = false;
  want.yaml_version = "1.1";
  want.validate = false;
  want.hover = false;
  want.completion = false;
  want.max_items_computed = 0;
  want.flow_style = "off";
  want.duplicate_keys = "warning";
  want.format_enforce_block_style = true;
  want.format_remove_duplicate_keys = true;
  want.format_bracket_spacing = false;
  want.format_indent_sequences = false;
  want.format_enable = false;
  want.format_respect_editorconfig = false;
  EXPECT_EQ(*r, want);
}

TEST(Settings, ArrayIsReadByPositionInDeclarationOrder) {
  auto r = read(R"([["!t"], true, {"u": "g"}, "1.29", false, 7, null, null, "http://p",
                    null, null, "1.1", false, null, null, 18446744073709551615, "error",
                    "off", null, null, null, null, null, true])");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  Settings want;
  want.custom_tags = {"!t"};
  want.key_ordering = true;
  want.schemas = {{"u", "g"}};
  want.kubernetes_version = "1.29";
  want.schema_store = false;
  want.format_print_width = 7;
  want.http_proxy = "http://p";
  want.yaml_version = "1.1";
  want.validate = false;
  want.max_items_computed = 18446744073709551615ull;
  want.flow_style = "error";
  want.duplicate_keys = "off";
  want.format_respect_editorconfig = true;
  EXPECT_EQ(*r, want);

  // One element that is an array of strings sets customTags only.
  auto one = read(R"([["!x", "!y"]])");
  ASSERT_TRUE(one.has_value());
  Settings tags_only;
  tags_only.custom_tags = {"!x", "!y"};
  EXPECT_EQ(*one, tags_only);
}

TEST(Settings, OnlyHoverOffLeavesEveryOtherKeyUnset) {
  auto r = read(R"({"hover": false})");
  ASSERT_TRUE(r.has_value());
  Settings want;
  want.hover = false;
  EXPECT_EQ(*r, want);
}

TEST(Settings, RepeatedKeyCountsWithItsLastValue) {
  auto r = read(R"({"hover": true, "hover": false})");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->hover, false);
}

// Each of these refuses the whole record; the error names the key (or the top-level shape).
TEST(Settings, WrongTypesRefuseTheWholeRecord) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"validate": "false"})", R"(invalid type for "validate": expected a boolean or null)"},
      {R"({"hover": 0})", R"(invalid type for "hover": expected a boolean or null)"},
      {R"({"keyOrdering": null})", R"(invalid type for "keyOrdering": expected a boolean)"},
      {R"({"customTags": null})",
       R"(invalid type for "customTags": expected a sequence of strings)"},
      {R"({"customTags": ["!a", 1]})",
       R"(invalid type for "customTags": expected a sequence of strings)"},
      {R"({"customTags": "!a"})",
       R"(invalid type for "customTags": expected a sequence of strings)"},
      {R"({"schemas": null})", R"(invalid type for "schemas": expected a map of strings)"},
      {R"({"schemas": {"https://s": ["a.yaml", "b.yaml"]}})",
       R"(invalid type for "schemas": expected a map of strings)"},
      {R"({"schemas": ["a.yaml"]})", R"(invalid type for "schemas": expected a map of strings)"},
      {R"({"formatPrintWidth": 120.5})",
       R"(invalid type for "formatPrintWidth": expected an unsigned integer or null)"},
      {R"({"formatPrintWidth": -1})",
       R"(invalid type for "formatPrintWidth": expected an unsigned integer or null)"},
      {R"({"formatPrintWidth": 120.0})",
       R"(invalid type for "formatPrintWidth": expected an unsigned integer or null)"},
      {R"({"formatPrintWidth": 1e2})",
       R"(invalid type for "formatPrintWidth": expected an unsigned integer or null)"},
      {R"({"formatPrintWidth": -0})",
       R"(invalid type for "formatPrintWidth": expected an unsigned integer or null)"},
      {R"({"formatPrintWidth": "120"})",
       R"(invalid type for "formatPrintWidth": expected an unsigned integer or null)"},
      {R"({"maxItemsComputed": 18446744073709551616})",
       R"(invalid type for "maxItemsComputed": expected an unsigned integer or null)"},
      {R"({"yamlVersion": 1.1})", R"(invalid type for "yamlVersion": expected a string or null)"},
      {R"({"httpProxy": {}})", R"(invalid type for "httpProxy": expected a string or null)"},
      // The first bad value fails the read even when good keys come before and after it.
      {R"({"completion": false, "flowStyle": false, "hover": false})",
       R"(invalid type for "flowStyle": expected a string or null)"},
      {"null", "invalid type: null, expected struct Settings"},
      {"true", "invalid type: boolean, expected struct Settings"},
      {"3", "invalid type: number, expected struct Settings"},
      {R"("hover")", "invalid type: string, expected struct Settings"},
      {R"([null])", R"(invalid type for "customTags": expected a sequence of strings)"},
      {R"([[], null])", R"(invalid type for "keyOrdering": expected a boolean)"},
      {R"([[], false, null])", R"(invalid type for "schemas": expected a map of strings)"},
      {R"([[], false, {}, 5])",
       R"(invalid type for "kubernetesVersion": expected a string or null)"},
      {"[[], false, {}, null, null, null, null, null, null, null, null, null, null, null, null, "
       "null, null, null, null, null, null, null, null, null, null]",
       "invalid length 25, expected struct Settings with at most 24 elements"},
  };
  for (const Case& c : cases) {
    auto r = read(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
}

TEST(Settings, ArrayOfExactly24ElementsIsRead) {
  auto r = read("[[], false, {}, null, null, null, null, null, null, null, null, null, null, "
                "null, null, null, null, null, null, null, null, null, null, false]");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->format_respect_editorconfig, false);
}

// Values built in code (not parsed) follow the same rules: a signed zero counts as 0, a negative
// one does not.
TEST(Settings, ValuesBuiltInCode) {
  nlohmann::json v = nlohmann::json::object();
  v["maxItemsComputed"] = 0;
  v["formatPrintWidth"] = std::int64_t{200};
  auto r = settings_from_json(v);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->max_items_computed, 0u);
  EXPECT_EQ(r->format_print_width, 200u);
  v["formatPrintWidth"] = -5;
  EXPECT_FALSE(settings_from_json(v).has_value());
  EXPECT_FALSE(settings_from_json(nlohmann::json()).has_value());
}

} // namespace
