/*
 * Pure text helpers for schema items: a JSON value is first written out in full, and its label is
 * cut afterwards, so add_value can still insert the whole text.
 */
#include "completion/formatting.hpp"

#include <nlohmann/json.hpp>

#include "completion/limits.hpp"
#include "completion/written_form.hpp"
#include "lsp_types/text_cut.hpp"
#include "json/dump.hpp"

namespace completion::formatting {

std::string truncate_enum_label(std::string_view text) {
  return lsp_types::shorten(text, limits::max_enum_label_chars);
}

std::string truncate_description(std::string_view text) {
  return lsp_types::shorten(text, limits::max_description_chars);
}

std::optional<std::string> json_value_to_yaml_label(const json::Value& value) {
  if (value.is_null())
    return "null";
  if (value.is_boolean())
    return value.get<bool>() ? "true" : "false";
  if (value.is_number())
    return json::dump(value);
  if (value.is_string())
    return written_form::scalar(value.get_ref<const std::string&>(), true);
  // collect_values skips a value with no label and goes on with the rest of the enum.
  return std::nullopt;
}

std::string escape_snippet(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Each input character is read once, so an added backslash is not escaped again: ${a} becomes
    // \${a\}.
    if (c == '$' || c == '}' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

} // namespace completion::formatting
