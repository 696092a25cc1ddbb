#include "completion/formatting.hpp"

#include <nlohmann/json.hpp>

#include "completion/limits.hpp"
#include "json/dump.hpp"

namespace completion::formatting {

std::string shorten(std::string_view text, std::size_t max_chars) {
  if (max_chars == 0)
    return std::string(text);
  // Byte offset where character number `max_chars` - 1 begins, if the text has that many.
  std::size_t chars = 0;
  std::size_t cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
      continue;
    if (chars == max_chars - 1)
      cut = i;
    if (++chars > max_chars)
      return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";
  }
  return std::string(text);
}

std::string truncate_enum_label(std::string_view text) {
  return shorten(text, limits::max_enum_label_chars);
}

std::string truncate_description(std::string_view text) {
  return shorten(text, limits::max_description_chars);
}

std::optional<std::string> json_value_to_yaml_label(const json::Value& value) {
  if (value.is_null())
    return "null";
  if (value.is_boolean())
    return value.get<bool>() ? "true" : "false";
  if (value.is_number())
    return json::dump(value);
  if (value.is_string())
    return value.get_ref<const std::string&>();
  return std::nullopt;
}

std::string escape_snippet(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '$' || c == '}' || c == '\\')
      out += '\\';
    out += c;
  }
  return out;
}

} // namespace completion::formatting
