#include "schema_validation/support/regex_rewrite.hpp"
#include "yaml_parser/ascii.hpp"

#include <array>
#include <utility>

namespace schema_validation::support {
namespace {

// ECMA-262's long names of the general categories (and its two aliases "LC", "digit", "punct",
// "cntrl" and "Combining_Mark") with the short names both engines read. "Cased_Letter" becomes
// PCRE2's "L&" and "Unassigned" "Cn", which RE2 lacks: those patterns go to the backtracking
// engine.
constexpr std::array<std::pair<std::string_view, std::string_view>, 43> kCategoryNames{{
    {"Cased_Letter", "L&"},
    {"Close_Punctuation", "Pe"},
    {"Combining_Mark", "M"},
    {"Connector_Punctuation", "Pc"},
    {"Control", "Cc"},
    {"Currency_Symbol", "Sc"},
    {"Dash_Punctuation", "Pd"},
    {"Decimal_Number", "Nd"},
    {"Enclosing_Mark", "Me"},
    {"Final_Punctuation", "Pf"},
    {"Format", "Cf"},
    {"Initial_Punctuation", "Pi"},
    {"LC", "L&"},
    {"Letter", "L"},
    {"Letter_Number", "Nl"},
    {"Line_Separator", "Zl"},
    {"Lowercase_Letter", "Ll"},
    {"Mark", "M"},
    {"Math_Symbol", "Sm"},
    {"Modifier_Letter", "Lm"},
    {"Modifier_Symbol", "Sk"},
    {"Nonspacing_Mark", "Mn"},
    {"Number", "N"},
    {"Open_Punctuation", "Ps"},
    {"Other", "C"},
    {"Other_Letter", "Lo"},
    {"Other_Number", "No"},
    {"Other_Punctuation", "Po"},
    {"Other_Symbol", "So"},
    {"Paragraph_Separator", "Zp"},
    {"Private_Use", "Co"},
    {"Punctuation", "P"},
    {"Separator", "Z"},
    {"Space_Separator", "Zs"},
    {"Spacing_Mark", "Mc"},
    {"Surrogate", "Cs"},
    {"Symbol", "S"},
    {"Titlecase_Letter", "Lt"},
    {"Unassigned", "Cn"},
    {"Uppercase_Letter", "Lu"},
    {"cntrl", "Cc"},
    {"digit", "Nd"},
    {"punct", "P"},
}};

std::string_view short_category(std::string_view name) {
  for (const auto& [long_name, short_name] : kCategoryNames)
    if (long_name == name)
      return short_name;
  return name;
}

// The property name both engines read for the body of a "\p{...}" written for ECMA-262:
// "Letter", "General_Category=Letter" and "gc=L" give "L", "Script=Greek" and "sc=Greek" give
// "Greek". Anything else is kept as written (Script_Extensions and binary properties are left
// for the engines to refuse).
std::string_view property_name(std::string_view body) {
  const std::size_t equals = body.find('=');
  if (equals == std::string_view::npos)
    return short_category(body);
  const std::string_view key = body.substr(0, equals);
  const std::string_view value = body.substr(equals + 1);
  if (key == "General_Category" || key == "gc")
    return short_category(value);
  if (key == "Script" || key == "sc")
    return value;
  return body;
}

// The value of exactly `count` hex digits at `pos`, or -1.
long read_hex(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos > s.size() || s.size() - pos < count) {
    return -1;
  }
  long value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    const int digit = yaml_parser::ascii::hex_digit_value(s[i]);
    if (digit < 0) {
      return -1;
    }
    value = value * 16 + digit;
  }
  return value;
}

void append_hex_escape(std::string& out, unsigned long value) {
  out += "\\x{";
  yaml_parser::ascii::append_hex(out, value, 1, yaml_parser::ascii::HexCase::upper);
  out += '}';
}

// A recognised escape at `pos` (which holds the backslash): its code point and byte length.
struct Escape {
  unsigned long code_point = 0;
  std::size_t length = 0;
};

// `\uXXXX` (a surrogate pair as two such escapes), `\u{X...}` with 1 to 8 hex digits, or
// `\UXXXXXXXX`. Length 0 when the text at `pos` is none of these.
Escape read_unicode_escape(std::string_view s, std::size_t pos) {
  const char kind = s[pos + 1];
  if (kind == 'U') {
    const long value = read_hex(s, pos + 2, 8);
    return value < 0 ? Escape{} : Escape{static_cast<unsigned long>(value), 10};
  }
  if (pos + 2 < s.size() && s[pos + 2] == '{') {
    const std::size_t close = s.find('}', pos + 3);
    if (close == std::string_view::npos || close == pos + 3 || close - (pos + 3) > 8) {
      return {};
    }
    const long value = read_hex(s, pos + 3, close - (pos + 3));
    return value < 0 ? Escape{} : Escape{static_cast<unsigned long>(value), close - pos + 1};
  }
  const long high = read_hex(s, pos + 2, 4);
  if (high < 0) {
    return {};
  }
  if (high >= 0xD800 && high <= 0xDBFF && s.substr(pos + 6, 2) == "\\u") {
    const long low = read_hex(s, pos + 8, 4);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      const auto combined = 0x10000 + ((static_cast<unsigned long>(high) - 0xD800) << 10) +
                            (static_cast<unsigned long>(low) - 0xDC00);
      return Escape{combined, 12};
    }
  }
  return Escape{static_cast<unsigned long>(high), 6};
}

} // namespace

std::optional<std::string> rewrite_pattern(std::string_view pattern) {
  std::optional<std::string> out;
  std::size_t copied = 0; // bytes of `pattern` already in `out`
  const auto replace = [&](std::size_t begin, std::size_t end) -> std::string& {
    if (!out) {
      out.emplace();
      out->reserve(pattern.size() + 16);
    }
    out->append(pattern.substr(copied, begin - copied));
    copied = end;
    return *out;
  };

  bool in_class = false;
  std::size_t class_body = 0; // where a "]" would still be a literal member of the class
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 >= pattern.size()) {
        break;
      }
      const char next = pattern[i + 1];
      if (next == 'u' || next == 'U') {
        const Escape escape = read_unicode_escape(pattern, i);
        if (escape.length != 0) {
          append_hex_escape(replace(i, i + escape.length), escape.code_point);
          i += escape.length;
          continue;
        }
      }
      if ((next == 'p' || next == 'P') && i + 2 < pattern.size() && pattern[i + 2] == '{') {
        const std::size_t close = pattern.find('}', i + 3);
        if (close != std::string_view::npos) {
          const std::string_view body = pattern.substr(i + 3, close - (i + 3));
          const std::string_view name = property_name(body);
          if (name != body) {
            std::string& out = replace(i, close + 1);
            out += '\\';
            out += next;
            out += '{';
            out += name;
            out += '}';
          }
          i = close + 1;
          continue;
        }
      }
      i += 2; // the escaped character, "\\" included, is never a delimiter
      continue;
    }
    if (in_class) {
      if (c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
        const std::size_t end = pattern.find(":]", i + 2);
        if (end != std::string_view::npos) {
          i = end + 2;
          continue;
        }
      } else if (c == ']' && i != class_body) {
        in_class = false;
      }
      ++i;
      continue;
    }
    if (c == '[') {
      in_class = true;
      class_body = i + 1;
      if (class_body < pattern.size() && pattern[class_body] == '^') {
        ++class_body;
      }
      ++i;
      continue;
    }
    if (c == '(' && pattern.substr(i, 3) == "(?<" && i + 3 < pattern.size() &&
        pattern[i + 3] != '=' && pattern[i + 3] != '!') {
      replace(i, i + 3).append("(?P<");
      i += 3;
      continue;
    }
    ++i;
  }
  if (out) {
    out->append(pattern.substr(copied));
  }
  return out;
}

} // namespace schema_validation::support
