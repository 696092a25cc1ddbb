/*
 * Reads editor settings from comment lines at the top of a YAML text: a schema address, a list of
 * custom tags and a YAML version. Each extractor passes a callback to one shared line walker,
 * which hands it trimmed lines until the callback returns true or the lines run out. The callbacks
 * differ in what ends the search, so an unusable value may or may not let a later line count. No
 * state is kept between calls.
 */
#include "comment_directives/modeline.hpp"

#include "yaml_parser/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace comment_directives {

namespace {

constexpr std::size_t kModelineLines = 10;
// Prefixes are matched byte for byte, including case and the single spaces; only white space
// before the "#" is forgiven, because lines arrive trimmed.
constexpr std::string_view kSchemaPrefix = "# yaml-language-server: $schema=";
constexpr std::string_view kTagsPrefix = "# yaml-language-server: $tags=";
constexpr std::string_view kVersionPrefix = "# yaml-language-server: $yamlVersion=";

// Unicode White_Space, so a no-break or ideographic space around a value is trimmed like an
// ASCII one.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_start(std::string_view s) {
  while (!s.empty()) {
    const auto [c, length] = yaml_parser::utf8::decode(s, 0);
    if (!is_white_space(c))
      break;
    s.remove_prefix(length);
  }
  return s;
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty()) {
    // Step back to the lead byte of the last character.
    std::size_t start = s.size() - 1;
    // A character has at most four bytes in UTF-8, so the step back stops there. For a trailing
    // no-break space (C2 A0) it moves from A0 to C2.
    while (start > 0 && s.size() - start < 4 && yaml_parser::utf8::is_continuation(s[start]))
      --start;
    const auto [c, length] = yaml_parser::utf8::decode(s, start);
    // The decoded character must end exactly at the end of the text; otherwise stray trailing
    // bytes would be cut as part of it.
    if (start + length != s.size() || !is_white_space(c))
      break;
    s.remove_suffix(length);
  }
  return s;
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

// Calls `visit` with each of the first ten lines, trimmed, until it returns true.
template <class Visit> void for_each_modeline_line(std::string_view text, Visit visit) {
  std::size_t begin = 0;
  // `begin` may equal the size: a text ending in a line break still gives one last, empty line.
  for (std::size_t line = 0; line < kModelineLines && begin <= text.size(); ++line) {
    const std::size_t newline = text.find('\n', begin);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    std::string_view content = text.substr(begin, end - begin);
    if (!content.empty() && content.back() == '\r')
      content.remove_suffix(1);
    if (visit(trim(content)))
      return;
    if (newline == std::string_view::npos)
      return;
    begin = newline + 1;
  }
}

} // namespace

std::optional<std::string> extract_schema_url(std::string_view text) {
  std::optional<std::string> result;
  for_each_modeline_line(text, [&](std::string_view line) {
    if (!line.starts_with(kSchemaPrefix))
      return false;
    const std::string_view value = trim(line.substr(kSchemaPrefix.size()));
    // An empty value does not end the search, so a later schema line can still supply one.
    if (value.empty())
      return false;
    result.emplace(value);
    return true;
  });
  return result;
}

// The tags are views into `text`, which must outlive them.
std::vector<std::string_view> extract_custom_tags(std::string_view text) {
  std::vector<std::string_view> tags;
  for_each_modeline_line(text, [&](std::string_view line) {
    if (!line.starts_with(kTagsPrefix))
      return false;
    std::string_view rest = line.substr(kTagsPrefix.size());
    while (true) {
      const std::size_t comma = rest.find(',');
      // Without a comma, `substr` takes the whole rest. "!a, ,!b" gives "!a" and "!b".
      const std::string_view piece = trim(rest.substr(0, comma));
      if (!piece.empty())
        tags.push_back(piece);
      if (comma == std::string_view::npos)
        break;
      rest.remove_prefix(comma + 1);
    }
    // The first tags line ends the search even when it lists nothing.
    return true;
  });
  return tags;
}

std::optional<std::string_view> extract_yaml_version(std::string_view text) {
  std::optional<std::string_view> result;
  for_each_modeline_line(text, [&](std::string_view line) {
    if (!line.starts_with(kVersionPrefix))
      return false;
    const std::string_view value = trim(line.substr(kVersionPrefix.size()));
    // The result views a literal, not `text`; other versions leave it unset and the search goes
    // on.
    if (value == "1.1")
      result = "1.1";
    else if (value == "1.2")
      result = "1.2";
    return result.has_value();
  });
  return result;
}

} // namespace comment_directives
