#include "lsp/json_text.hpp"

#include "lsp/limits.hpp"
#include "json/dump.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

namespace lsp {

bool nesting_exceeds(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i; // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
    case '"':
      in_string = true;
      break;
    case '[':
    case '{':
      if (++depth > max_depth)
        return true;
      break;
    case ']':
    case '}':
      // An unbalanced closer makes the text invalid; the parser reports it.
      if (depth > 0)
        --depth;
      break;
    default:
      break;
    }
  }
  return false;
}

std::optional<nlohmann::json> parse_json(std::string_view text) {
  if (nesting_exceeds(text, limits::max_json_depth))
    return std::nullopt;
  auto parsed = json::parse(text, limits::max_json_depth);
  if (!parsed.has_value())
    return std::nullopt;
  return std::move(*parsed);
}

std::string dump_json(const nlohmann::json& value) { return json::dump(value); }

} // namespace lsp
