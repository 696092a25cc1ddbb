#include "completion/written_form.hpp"

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/schema.hpp"
#include "yaml_parser/utf8.hpp"

namespace completion::written_form {

namespace {

using yaml_parser::ascii::is_flow_indicator;

// Characters written as they are, in plain and in double-quoted text alike. The others are
// either not printable in a YAML text or read as line breaks by some readers (NEL, the Unicode
// line and paragraph separators), or a byte order mark that a reader may take for the stream's.
bool is_plainly_printable(char32_t c) {
  if (c < 0x20 || c == 0x7F)
    return false;
  if (c >= 0x80 && c <= 0x9F)
    return false;
  return c != 0x2028 && c != 0x2029 && c != 0xFEFF && c != 0xFFFE && c != 0xFFFF;
}

void append_hex(std::string& out, char32_t c, std::size_t digits) {
  yaml_parser::ascii::append_hex(out, c, digits, yaml_parser::ascii::HexCase::upper);
}

} // namespace

bool plain_is_safe(std::string_view text) {
  if (text.empty() || text.starts_with("---") || text.starts_with("..."))
    return false;
  const char first = text.front();
  if (first == '-' || first == '?' || first == ':') {
    // An indicator starts a plain text only before a character that cannot end it.
    if (text.size() < 2 || text[1] == ' ' || is_flow_indicator(text[1]))
      return false;
  } else if (yaml_parser::ascii::is_indicator(first) || first == ' ') {
    return false;
  }
  if (text.back() == ' ')
    return false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (is_flow_indicator(c) || (c == ':' && (i + 1 == text.size() || text[i + 1] == ' ')) ||
        (c == '#' && text[i - 1] == ' '))
      return false;
    const auto decoded = yaml_parser::utf8::decode_well_formed(text, i);
    if (decoded.length == 0 || !is_plainly_printable(decoded.code_point))
      return false;
    i += decoded.length;
  }
  return true;
}

std::string double_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    auto decoded = yaml_parser::utf8::decode_well_formed(text, i);
    if (decoded.length == 0)
      decoded = {0xFFFD, 1};
    const char32_t c = decoded.code_point;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      append_hex(out, c, 2);
    } else if (!is_plainly_printable(c)) {
      out += "\\u";
      append_hex(out, c, 4);
    } else if (c == 0xFFFD && text.substr(i, 3) != yaml_parser::utf8::replacement_character) {
      out += yaml_parser::utf8::replacement_character;
    } else {
      out += text.substr(i, decoded.length);
    }
    i += decoded.length;
  }
  out += '"';
  return out;
}

std::string scalar(std::string_view text, bool as_string) {
  if (plain_is_safe(text) &&
      (!as_string || yaml_parser::schema::resolve_core_plain(text) == yaml_parser::schema::kStrTag))
    return std::string(text);
  return double_quoted(text);
}

} // namespace completion::written_form
