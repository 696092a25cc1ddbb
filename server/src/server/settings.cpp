/*
 * Turns one JSON value into a `Settings` record or into the first error met. A table ties each key
 * name to a member pointer, and both accepted shapes go through it: an object looks its members up
 * by name, an array uses the position as the index. Either way the value reaches one conversion
 * step, where the type of the member pointer selects the check and the assignment. All of it works
 * on a local record that is returned only when every conversion succeeded. The last function
 * settles a document's YAML version from its own comment and that record.
 */
#include "server/settings.hpp"

#include "json/value.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <variant>

namespace server {
namespace {

using Json = nlohmann::json;

// One entry per key, in declaration order: the array form reads position i into entry i. The
// member pointer's type says how a value converts.
using Field = std::variant<std::vector<std::string> Settings::*, bool Settings::*,
                           std::map<std::string, std::string> Settings::*,
                           std::optional<std::string> Settings::*, std::optional<bool> Settings::*,
                           std::optional<std::uint64_t> Settings::*>;

struct Key {
  std::string_view name;
  Field field;
};

// The order is part of the array form, so moving an entry changes what existing arrays mean. The
// length comes from `settings_key_count`: a surplus entry does not compile, but a missing one
// does, leaving a last entry with an empty name and a null member pointer.
const std::array<Key, settings_key_count> keys{{
    {"customTags", &Settings::custom_tags},
    {"keyOrdering", &Settings::key_ordering},
    {"schemas", &Settings::schemas},
    {"kubernetesVersion", &Settings::kubernetes_version},
    {"schemaStore", &Settings::schema_store},
    {"formatPrintWidth", &Settings::format_print_width},
    {"formatSingleQuote", &Settings::format_single_quote},
    {"formatPreserveQuotes", &Settings::format_preserve_quotes},
    {"httpProxy", &Settings::http_proxy},
    {"colorDecorators", &Settings::color_decorators},
    {"formatValidation", &Settings::format_validation},
    {"yamlVersion", &Settings::yaml_version},
    {"validate", &Settings::validate},
    {"hover", &Settings::hover},
    {"completion", &Settings::completion},
    {"maxItemsComputed", &Settings::max_items_computed},
    {"flowStyle", &Settings::flow_style},
    {"duplicateKeys", &Settings::duplicate_keys},
    {"formatEnforceBlockStyle", &Settings::format_enforce_block_style},
    {"formatRemoveDuplicateKeys", &Settings::format_remove_duplicate_keys},
    {"formatBracketSpacing", &Settings::format_bracket_spacing},
    {"formatIndentSequences", &Settings::format_indent_sequences},
    {"formatEnable", &Settings::format_enable},
    {"formatRespectEditorconfig", &Settings::format_respect_editorconfig},
}};

// The error text names the key and what it takes, never the offending value: the value may be
// megabytes of JSON, and the text goes into a log message.
std::optional<SettingsError> type_error(std::string_view key, std::string_view expected) {
  // For "hover" given 1 this reads: invalid type for "hover": expected a boolean or null.
  std::string message = "invalid type for \"";
  message.append(key);
  message.append("\": expected ");
  message.append(expected);
  return SettingsError{std::move(message), std::string(key)};
}

// The visitor for `Field`, with one overload per alternative; a new field type needs both. It only
// borrows the record and the value, so it must not outlive the `convert` call that builds it.
struct Converter {
  Settings& out;
  std::string_view key;
  const Json& value;

  std::optional<SettingsError> operator()(std::vector<std::string> Settings::*field) const {
    if (!value.is_array()) {
      return type_error(key, "a sequence of strings");
    }
    // Filled aside and moved in after the loop, so ["!a", 3] fails at the 3 with the field
    // untouched.
    std::vector<std::string> tags;
    tags.reserve(value.size());
    for (const Json& element : value) {
      if (!element.is_string()) {
        return type_error(key, "a sequence of strings");
      }
      tags.push_back(element.get_ref<const std::string&>());
    }
    out.*field = std::move(tags);
    return std::nullopt;
  }

  // A plain bool has no unset state, so null is an error here, while the optional overload below
  // accepts it.
  std::optional<SettingsError> operator()(bool Settings::*field) const {
    if (!value.is_boolean()) {
      return type_error(key, "a boolean");
    }
    out.*field = value.get<bool>();
    return std::nullopt;
  }

  std::optional<SettingsError>
  operator()(std::map<std::string, std::string> Settings::*field) const {
    if (!value.is_object()) {
      return type_error(key, "a map of strings");
    }
    std::map<std::string, std::string> map;
    for (const auto& [name, pattern] : value.items()) {
      if (!pattern.is_string()) {
        return type_error(key, "a map of strings");
      }
      map.emplace(name, pattern.get_ref<const std::string&>());
    }
    out.*field = std::move(map);
    return std::nullopt;
  }

  // Null clears the field, but an empty text is a set value: "kubernetesVersion" given "" stays ""
  // and does not become "master".
  std::optional<SettingsError> operator()(std::optional<std::string> Settings::*field) const {
    if (value.is_null()) {
      (out.*field).reset();
    } else if (value.is_string()) {
      out.*field = value.get_ref<const std::string&>();
    } else {
      return type_error(key, "a string or null");
    }
    return std::nullopt;
  }

  std::optional<SettingsError> operator()(std::optional<bool> Settings::*field) const {
    if (value.is_null()) {
      (out.*field).reset();
    } else if (value.is_boolean()) {
      out.*field = value.get<bool>();
    } else {
      return type_error(key, "a boolean or null");
    }
    return std::nullopt;
  }

  std::optional<SettingsError> operator()(std::optional<std::uint64_t> Settings::*field) const {
    // Null is handled before the count is read, because it clears the field instead of failing; 0
    // is stored as a set value.
    if (value.is_null()) {
      (out.*field).reset();
      return std::nullopt;
    }
    // Only an integer as written counts: 120.0 and 1e2 are floats and are refused, as are
    // negative integers and integers beyond 64 bits (which parse as floats).
    if (auto count = json::as_count(value)) {
      out.*field = *count;
      return std::nullopt;
    }
    return type_error(key, "an unsigned integer or null");
  }
};

std::optional<SettingsError> convert(Settings& out, const Key& key, const Json& value) {
  return std::visit(Converter{out, key.name, value}, key.field);
}

// Returns a pointer into the static table, or null for an unknown name; the match is exact, so
// "Hover" finds nothing.
const Key* find_key(std::string_view name) {
  for (const Key& key : keys) {
    if (key.name == name) {
      return &key;
    }
  }
  return nullptr;
}

} // namespace

SettingsResult settings_from_json(const nlohmann::json& value) {
  // Unseen keys keep the default, so the record starts as the default one. A key cannot be seen
  // twice: a parsed object holds each member name once (the last of repeated names wins).
  Settings settings = Settings::defaults();
  if (value.is_object()) {
    // Members come sorted by name, not as written: with both "validate" and "hover" wrong, the
    // error names "hover".
    for (const auto& [name, member] : value.items()) {
      const Key* key = find_key(name);
      if (key == nullptr) {
        continue;
      }
      if (auto error = convert(settings, *key, member)) {
        return std::move(*error);
      }
    }
    return settings;
  }
  if (value.is_array()) {
    // Checked before any conversion, since the loop below indexes `keys` with the array's
    // positions. [[], true] sets `custom_tags` and `key_ordering` and leaves the other 22 at their
    // defaults; [null] fails, as the first key takes no null.
    if (value.size() > keys.size()) {
      return SettingsError{"invalid length " + std::to_string(value.size()) +
                               ", expected struct Settings with at most 24 elements",
                           {}};
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto error = convert(settings, keys[i], value[i])) {
        return std::move(*error);
      }
    }
    return settings;
  }
  // A top-level null ends here too, whereas {} and [] both give the default record.
  return SettingsError{
      std::string("invalid type: ") + value.type_name() + ", expected struct Settings", {}};
}

YamlVersion yaml_version_for(const std::optional<std::string>& modeline, const Settings& settings) {
  // Any comment value overrides the setting, even an unknown one: "1.0" gives 1.2 although the
  // setting says "1.1".
  if (modeline)
    return *modeline == "1.1" ? YamlVersion::V1_1 : YamlVersion::V1_2;
  return settings.effective_yaml_version();
}

} // namespace server
