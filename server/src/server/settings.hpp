// The server's configuration record: the 24 keys the editor sends as "initializationOptions" and
// with "workspace/didChangeConfiguration", and the reader that turns one JSON value into a record.
// The record keeps "unset" apart from every value; the effective default of every key (hover on,
// width 80, ...) is here too, in the `effective_*` readers, and nowhere else.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "yaml_parser/expected.hpp"
#include "yaml_parser/schema.hpp"

namespace server {

/// The YAML version under which a document is checked and formatted.
using YamlVersion = yaml_parser::YamlVersion;

/// The configuration record. Fields in the order of the array form of the settings object (see
/// `settings_from_json`); each comment names the JSON key. An optional field is unset when its key
/// was absent or null. Owns its texts, list and map; replaced as a whole, never merged.
struct Settings {
  std::vector<std::string> custom_tags;             ///< "customTags", settings order
  bool key_ordering = false;                        ///< "keyOrdering"
  std::map<std::string, std::string> schemas;       ///< "schemas": schema URL -> glob
  std::optional<std::string> kubernetes_version;    ///< "kubernetesVersion"
  std::optional<bool> schema_store;                 ///< "schemaStore"
  std::optional<std::uint64_t> format_print_width;  ///< "formatPrintWidth", in bytes
  std::optional<bool> format_single_quote;          ///< "formatSingleQuote"
  std::optional<bool> format_preserve_quotes;       ///< "formatPreserveQuotes"
  std::optional<std::string> http_proxy;            ///< "httpProxy"
  std::optional<bool> color_decorators;             ///< "colorDecorators"
  std::optional<bool> format_validation;            ///< "formatValidation"
  std::optional<std::string> yaml_version;          ///< "yamlVersion", as written
  std::optional<bool> validate;                     ///< "validate"
  std::optional<bool> hover;                        ///< "hover"
  std::optional<bool> completion;                   ///< "completion"
  std::optional<std::uint64_t> max_items_computed;  ///< "maxItemsComputed"
  std::optional<std::string> flow_style;            ///< "flowStyle", as written
  std::optional<std::string> duplicate_keys;        ///< "duplicateKeys", as written
  std::optional<bool> format_enforce_block_style;   ///< "formatEnforceBlockStyle"
  std::optional<bool> format_remove_duplicate_keys; ///< "formatRemoveDuplicateKeys"
  std::optional<bool> format_bracket_spacing;       ///< "formatBracketSpacing"
  std::optional<bool> format_indent_sequences;      ///< "formatIndentSequences"
  std::optional<bool> format_enable;                ///< "formatEnable"
  std::optional<bool> format_respect_editorconfig;  ///< "formatRespectEditorconfig"

  /// The record before any configuration: every optional field unset, `key_ordering` false,
  /// `custom_tags` and `schemas` empty. (`default` itself is a C++ keyword.)
  static Settings defaults() { return Settings{}; }

  // What a key means when it is unset: the one place for every effective default. A set value,
  // even an empty text or 0, is used as it is.
  std::string effective_kubernetes_version() const { return kubernetes_version.value_or("master"); }
  bool effective_schema_store() const { return schema_store.value_or(true); }
  bool effective_format_single_quote() const { return format_single_quote.value_or(false); }
  bool effective_format_preserve_quotes() const { return format_preserve_quotes.value_or(false); }
  bool effective_color_decorators() const { return color_decorators.value_or(true); }
  bool effective_format_validation() const { return format_validation.value_or(true); }
  /// YAML 1.2 unless exactly "1.1" is set (a document's "$yamlVersion=" comment comes first:
  /// `yaml_version_for`).
  YamlVersion effective_yaml_version() const {
    return yaml_version == "1.1" ? YamlVersion::V1_1 : YamlVersion::V1_2;
  }
  bool effective_validate() const { return validate.value_or(true); }
  bool effective_hover() const { return hover.value_or(true); }
  bool effective_completion() const { return completion.value_or(true); }
  std::uint64_t effective_max_items_computed() const { return max_items_computed.value_or(5000); }
  bool effective_format_enforce_block_style() const {
    return format_enforce_block_style.value_or(false);
  }
  bool effective_format_remove_duplicate_keys() const {
    return format_remove_duplicate_keys.value_or(false);
  }
  bool effective_format_bracket_spacing() const { return format_bracket_spacing.value_or(true); }
  bool effective_format_indent_sequences() const { return format_indent_sequences.value_or(true); }
  bool effective_format_enable() const { return format_enable.value_or(true); }
  bool effective_format_respect_editorconfig() const {
    return format_respect_editorconfig.value_or(true);
  }
  // `formatPrintWidth` (80 unless EditorConfig says otherwise), `flowStyle` and `duplicateKeys`
  // (their texts choose a check's severity) have defaults that depend on more than the record:
  // their readers decide.

  friend bool operator==(const Settings&, const Settings&) = default;
};

/// Number of keys of the record, and so the longest accepted array form.
inline constexpr std::size_t settings_key_count = 24;

/// Why a JSON value is no `Settings` record. The text goes to the user as a log message.
struct SettingsError {
  /// Names the key and what it takes, or the shape of the whole value.
  std::string message;
  /// The key whose value was wrong; empty when the whole value had the wrong shape.
  std::string key;
  friend bool operator==(const SettingsError&, const SettingsError&) = default;
};

/// A record or the reason it was refused.
using SettingsResult = yaml_parser::Expected<Settings, SettingsError>;

/// Reads a record from one JSON value: an object by key (exact, case-sensitive names; unknown
/// members skipped whatever their value), or an array by position (element i is the i-th field
/// above; a shorter array leaves the rest at their defaults, more than 24 elements fail). Null
/// leaves an optional key unset but fails for "customTags", "keyOrdering" and "schemas". A flag
/// takes only true/false, a number only an integer written without fraction or exponent in
/// 0..2^64-1, a text only a string, "customTags" only an array of strings, "schemas" only an
/// object of strings. Any other value, and any other JSON type at the top, fails the whole read:
/// no partial record. Never throws except std::bad_alloc. O(size of the value).
SettingsResult settings_from_json(const nlohmann::json& value);

/// The YAML version a document is checked under: its own "$yamlVersion=" comment when it has one
/// (exactly "1.1" selects YAML 1.1, anything else 1.2), else the setting.
YamlVersion yaml_version_for(const std::optional<std::string>& modeline, const Settings& settings);

} // namespace server
