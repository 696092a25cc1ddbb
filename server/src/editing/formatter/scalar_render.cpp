#include "editing/formatter/scalar_render.hpp"

#include "scalar_helpers/scalar_helpers.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/schema.hpp"
#include "yaml_parser/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace editing::formatter::scalar_render {

using yaml_parser::ascii::is_blank;

namespace {

/// The first byte at or after `from` that is DEL or not ASCII, or the text's size. The scans
/// below look for characters nearly no text holds, so eight plain bytes are passed at a time.
std::size_t next_del_or_non_ascii(std::string_view text, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    // Adding one turns 0x7F into 0x80; only a byte whose high bit is set already carries.
    if (((w | (w + kOnes)) & kHighs) != 0)
      break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x7F)
    ++i;
  return i;
}

bool escape_only(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
         c == 0xFEFF || c == 0xFFFE || c == 0xFFFF || c == '\\';
}

/// Unicode White_Space outside ASCII (YAML reads them as content, people as blanks).
bool unicode_space(char32_t c) {
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

/// The 20 characters that may not start a plain scalar in YAML 1.1 and for libyaml-family
/// readers ("-", "?" and ":" included, which YAML 1.2 lets start one before a safe character):
/// YAML's indicators but the comma, and "<" and "=" of the merge and value keys.
bool indicator(char c) {
  return (yaml_parser::ascii::is_indicator(c) && c != ',') || c == '<' || c == '=';
}

} // namespace

bool needs_escapes(std::string_view value) {
  for (std::size_t i = 0; i < value.size();) {
    // ASCII, nearly every byte of a value, needs no decoding.
    if (const auto b = static_cast<unsigned char>(value[i]); b < 0x80) {
      if (escape_only(b))
        return true;
      ++i;
      continue;
    }
    const auto c = yaml_parser::utf8::decode_well_formed(value, i);
    if (c.length == 0 || escape_only(c.code_point))
      return true;
    i += c.length;
  }
  return false;
}

bool plain_scans_back(std::string_view v, Place place) {
  if (v.empty() || needs_escapes(v))
    return false;
  if (place.key && v.size() > 1024)
    return false;
  const char first = v[0];
  const char last = v.back();
  if (first == ' ' || last == ' ' || last == ':')
    return false;
  // A document marker is three dashes or dots followed by a blank or the line's end.
  if ((v.starts_with("---") || v.starts_with("...")) && (v.size() == 3 || is_blank(v[3])))
    return false;
  if (first == '-' || first == '?' || first == ':') {
    // An indicator followed by a safe character starts a plain scalar ("-x", ":x").
    if (v.size() < 2 || v[1] == ' ' || (place.flow && yaml_parser::ascii::is_flow_indicator(v[1])))
      return false;
  } else if (yaml_parser::ascii::is_indicator(first)) {
    return false;
  }
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (v[i] == ':' &&
        (v[i + 1] == ' ' || (place.flow && yaml_parser::ascii::is_flow_indicator(v[i + 1]))))
      return false;
    if (v[i] == ' ' && v[i + 1] == '#')
      return false;
  }
  if (place.flow) {
    for (char c : v)
      if (yaml_parser::ascii::is_flow_indicator(c))
        return false;
  }
  // White space of any kind at either end is written quoted, so that it is seen.
  if (unicode_space(yaml_parser::utf8::decode_well_formed(v, 0).code_point))
    return false;
  std::size_t lead = v.size() - 1;
  while (lead > 0 && yaml_parser::utf8::is_continuation(v[lead]))
    --lead;
  if (unicode_space(yaml_parser::utf8::decode_well_formed(v, lead).code_point))
    return false;
  return true;
}

bool resolves_to_string(std::string_view value, YamlVersion version) {
  if (yaml_parser::schema::resolve_core_plain(value) != yaml_parser::schema::kStrTag)
    return false;
  return version != YamlVersion::V1_1 || !scalar_helpers::is_yaml11_non_string(value);
}

bool number_like(std::string_view value) {
  std::string_view u = value;
  if (!u.empty() && (u[0] == '+' || u[0] == '-'))
    u.remove_prefix(1);
  if (u.empty())
    return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto hex = [&](char c) {
    return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '_';
  };
  // 0b, 0o and 0x forms: the rest in the hexadecimal digits covers all three.
  if (u.size() >= 2 && u[0] == '0' &&
      (u[1] == 'b' || u[1] == 'o' || u[1] == 'x' || u[1] == 'B' || u[1] == 'O' || u[1] == 'X')) {
    for (std::size_t i = 2; i < u.size(); ++i)
      if (!hex(u[i]))
        return false;
    return true;
  }
  const bool starts =
      digit(u[0]) || u[0] == '_' || (u[0] == '.' && u.size() > 1 && (digit(u[1]) || u[1] == '_'));
  if (!starts)
    return false;
  // A sign inside a number follows its exponent's "e" alone ("2018-12" is no number's start).
  for (std::size_t i = 0; i < u.size(); ++i) {
    const char c = u[i];
    const bool sign = (c == '+' || c == '-') && i > 0 && (u[i - 1] == 'e' || u[i - 1] == 'E');
    if (!(digit(c) || c == '_' || c == '.' || c == 'e' || c == 'E' || sign))
      return false;
  }
  return true;
}

bool plain_in_flow_alike(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '?')
      return false;
    if (value[i] == ':' && i + 1 < value.size() &&
        (value[i + 1] == '?' || yaml_parser::ascii::is_flow_indicator(value[i + 1])))
      return false;
  }
  return true;
}

bool plain_read_otherwise_outside_flow(std::string_view value) {
  return !value.empty() && (value[0] == '?' || value[0] == ':');
}

bool may_start_plain_with_colon(std::string_view text) {
  for (std::size_t at = text.find(':'); at != std::string_view::npos; at = text.find(':', at + 1)) {
    if (at + 1 >= text.size())
      break;
    const char after = text[at + 1];
    if (after == ' ' || after == '\t' || after == '\n' || after == '\r')
      continue;
    const char before = at == 0 ? '\n' : text[at - 1];
    if (before == ' ' || before == '\t' || before == '\n' || before == '\r' || before == '{' ||
        before == '[' || before == ',' || before == '?')
      return true;
  }
  return false;
}

bool holds_flow_only_plain(const yaml_parser::Node& collection) {
  using yaml_parser::Node;
  const auto flow_only = [](const Node& c) {
    const auto* s = c.get<Node::Scalar>();
    return s != nullptr && s->style.kind == yaml_parser::ScalarStyle::Plain &&
           plain_read_otherwise_outside_flow(s->value.view());
  };
  if (const auto* m = collection.get<Node::Mapping>())
    return m->style == yaml_parser::CollectionStyle::Flow &&
           std::any_of(m->entries.begin(), m->entries.end(),
                       [&](const auto& e) { return flow_only(e.first) || flow_only(e.second); });
  if (const auto* q = collection.get<Node::Sequence>())
    return q->style == yaml_parser::CollectionStyle::Flow &&
           std::any_of(q->items.begin(), q->items.end(), flow_only);
  return false;
}

bool readers_agree_on_plain(std::string_view value) {
  // The lint's own YAML 1.1 readers decide, so that a formatted text never earns a warning the
  // original did not have.
  return !value.empty() && !indicator(value[0]) && !scalar_helpers::is_yaml11_non_string(value) &&
         !number_like(value);
}

bool quotes_may_go(std::string_view value, Place place) {
  return readers_agree_on_plain(value) && plain_scans_back(value, place) &&
         (!place.flow || plain_in_flow_alike(value));
}

bool holds_raw_unprintable(std::string_view text) {
  for (std::size_t i = next_del_or_non_ascii(text, 0); i < text.size();
       i = next_del_or_non_ascii(text, i + 1)) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0x7F)
      return true;
    if (b == 0xC2 && i + 1 < text.size()) {
      const auto c = static_cast<unsigned char>(text[i + 1]);
      if (c >= 0x80 && c <= 0x9F && c != 0x85)
        return true;
    } else if (b == 0xEF && i + 2 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) == 0xBE ||
                static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
      return true;
    }
  }
  return false;
}

bool holds_raw_unicode_break(std::string_view text) {
  for (std::size_t i = next_del_or_non_ascii(text, 0); i + 1 < text.size();
       i = next_del_or_non_ascii(text, i + 1)) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) == 0x85)
      return true;
    if (b == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xA9))
      return true;
  }
  return false;
}

std::string double_quoted(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < value.size();) {
    const auto [cp, len] = yaml_parser::utf8::decode_well_formed(value, i);
    if (len == 0) {
      // Not UTF-8: the loader never hands such a value over; keep the byte visible.
      out += "\\x";
      yaml_parser::ascii::append_hex(out, static_cast<unsigned char>(value[i]), 2,
                                     yaml_parser::ascii::HexCase::upper);
      i += 1;
      continue;
    }
    switch (cp) {
    case 0:
      out += "\\0";
      break;
    case 7:
      out += "\\a";
      break;
    case 8:
      out += "\\b";
      break;
    case 9:
      out += "\\t";
      break;
    case 10:
      out += "\\n";
      break;
    case 11:
      out += "\\v";
      break;
    case 12:
      out += "\\f";
      break;
    case 13:
      out += "\\r";
      break;
    case 27:
      out += "\\e";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case 0x85:
      out += "\\N";
      break;
    case 0xA0:
      out += "\\_";
      break;
    case 0x2028:
      out += "\\L";
      break;
    case 0x2029:
      out += "\\P";
      break;
    default:
      // DEL, the C1 controls and U+FFFE/U+FFFF are outside YAML's printable set: libyaml-family
      // readers refuse a text that holds one raw, while every reader takes the escape.
      if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
        out += "\\x";
        yaml_parser::ascii::append_hex(out, cp, 2, yaml_parser::ascii::HexCase::upper);
      } else if (cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) {
        out += "\\u";
        yaml_parser::ascii::append_hex(out, cp, 4, yaml_parser::ascii::HexCase::upper);
      } else {
        out.append(value.substr(i, len));
      }
    }
    i += len;
  }
  out += '"';
  return out;
}

std::string single_quoted(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '\'';
  for (char c : value) {
    out += c;
    if (c == '\'')
      out += '\'';
  }
  out += '\'';
  return out;
}

} // namespace editing::formatter::scalar_render
