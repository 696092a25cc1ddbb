/*
 * Measures and cuts UTF-8 text by characters, counting each byte that is not a continuation byte
 * as the start of one.
 */
#include "lsp_types/text_cut.hpp"

#include "yaml_parser/utf8.hpp"

namespace lsp_types {

std::size_t prefix_bytes(std::string_view text, std::size_t chars) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (yaml_parser::utf8::is_continuation(text[i]))
      continue;
    // Testing before counting keeps the last character's continuation bytes: "éa" cut to 1 gives 2
    // bytes.
    if (seen == chars)
      return i;
    ++seen;
  }
  return text.size();
}

std::string shorten(std::string_view text, std::size_t max_chars) {
  if (max_chars == 0)
    return std::string(text);
  // The whole text fits when nothing follows its first `max_chars` characters.
  if (prefix_bytes(text, max_chars) == text.size())
    return std::string(text);
  std::string out(text.substr(0, prefix_bytes(text, max_chars - 1)));
  out += "\u2026";
  return out;
}

} // namespace lsp_types
