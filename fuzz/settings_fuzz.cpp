// Runs the settings reader and the suppression comments over any bytes. Settings: the bytes are
// read as JSON with the server's JSON layer; the reader never crashes or throws, and an object
// that reads into a record reads into the same record when its known keys are laid out as the
// array form. Suppression: the map of the bytes answers every query, and every code list holds
// only trimmed, non-empty codes without a comma.
#include "comment_directives/suppression.hpp"
#include "comment_directives/white_space.hpp"
#include "server/settings.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

constexpr std::array<std::string_view, server::settings_key_count> key_names{
    "customTags",
    "keyOrdering",
    "schemas",
    "kubernetesVersion",
    "schemaStore",
    "formatPrintWidth",
    "formatSingleQuote",
    "formatPreserveQuotes",
    "httpProxy",
    "colorDecorators",
    "formatValidation",
    "yamlVersion",
    "validate",
    "hover",
    "completion",
    "maxItemsComputed",
    "flowStyle",
    "duplicateKeys",
    "formatEnforceBlockStyle",
    "formatRemoveDuplicateKeys",
    "formatBracketSpacing",
    "formatIndentSequences",
    "formatEnable",
    "formatRespectEditorconfig"};

void fuzz_settings(std::string_view bytes) {
  auto parsed = json::parse(bytes, 64);
  if (!parsed) {
    return;
  }
  const json::Value& value = parsed.value();
  const auto record = server::settings_from_json(value);
  if (value.is_array()) {
    require(!record.has_value() || value.size() <= server::settings_key_count);
  }
  if (!value.is_object()) {
    return;
  }
  // The same members by position; a missing key gets a value that means "default".
  json::Value by_position = json::Value::array();
  for (std::size_t i = 0; i < key_names.size(); ++i) {
    const auto found = value.find(std::string(key_names[i]));
    if (found != value.end()) {
      by_position.push_back(*found);
    } else if (i == 0) {
      by_position.push_back(json::Value::array());
    } else if (i == 1) {
      by_position.push_back(false);
    } else if (i == 2) {
      by_position.push_back(json::Value::object());
    } else {
      by_position.push_back(nullptr);
    }
  }
  const auto again = server::settings_from_json(by_position);
  require(record.has_value() == again.has_value());
  if (record.has_value()) {
    require(record.value() == again.value());
  }
}

void fuzz_suppression(std::string_view bytes) {
  using comment_directives::SuppressionRule;
  const auto map = comment_directives::build_suppression_map(bytes);
  auto check_rule = [](const SuppressionRule& rule) {
    if (const auto* set = std::get_if<SuppressionRule::Codes>(&rule.rule)) {
      require(!set->codes.empty());
      for (const std::string& code : set->codes) {
        require(!code.empty());
        require(code.find(',') == std::string::npos);
        require(comment_directives::trim_white_space(code) == code);
      }
    }
  };
  if (map.file_rule) {
    check_rule(*map.file_rule);
  }
  for (const auto& [line, rule] : map.line_rules) {
    check_rule(rule);
    require(line >= 1);
    require(map.is_suppressed(line, "") == rule.covers("") ||
            (map.file_rule && map.file_rule->covers("")));
  }
  // Every piece of the text between commas and spaces is a code a diagnostic might carry.
  std::size_t lines = 1;
  for (char c : bytes) {
    lines += c == '\n' ? 1 : 0;
  }
  for (std::uint32_t line = 0; line <= lines && line < 64; ++line) {
    const bool all = map.is_suppressed(line, "");
    if (all) {
      require(map.is_suppressed(line, "yamlSyntax"));
    }
  }
  check_rule(comment_directives::parse_rule(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz_settings(bytes);
  fuzz_suppression(bytes);
  return 0;
}
