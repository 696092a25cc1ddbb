#include "lsp_types/json_writer.hpp"

#include <charconv>

#include "yaml_parser/utf8.hpp"

namespace lsp_types {

namespace {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (byte < 0x20) {
        out += "\\u00";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
      } else {
        out += c;
      }
    }
  }
  out += '"';
}

} // namespace

void append_number(std::string& out, std::uint64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void append_signed(std::string& out, std::int64_t value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void append_position(std::string& out, const Position& p) {
  out += "{\"character\":";
  append_number(out, protocol_number(p.character));
  out += ",\"line\":";
  append_number(out, protocol_number(p.line));
  out += '}';
}

void append_range(std::string& out, const Range& r) {
  out += "{\"end\":";
  append_position(out, r.end);
  out += ",\"start\":";
  append_position(out, r.start);
  out += '}';
}

void append_json_string(std::string& out, std::string_view text) {
  // Only ill-formed text is mended, into a copy; well-formed text (non-ASCII too) is written as
  // it stands.
  if (yaml_parser::utf8::is_valid(text))
    append_escaped(out, text);
  else
    append_escaped(out, yaml_parser::utf8::repair(text));
}

} // namespace lsp_types
