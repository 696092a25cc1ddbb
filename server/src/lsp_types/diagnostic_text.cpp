#include "lsp_types/diagnostic_text.hpp"

#include <charconv>

#include "yaml_parser/utf8.hpp"

namespace lsp_types {

namespace {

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

void append_json_string(std::string& out, std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Only text with non-ASCII bytes can be ill-formed; check (and mend) just that text.
      append_escaped(out, yaml_parser::utf8::repair(text));
      return;
    }
  }
  append_escaped(out, text);
}

std::string diagnostics_json_text(const std::vector<Diagnostic>& diagnostics) {
  std::string out;
  out.reserve(diagnostics.size() * 192 + 2);
  out += '[';
  bool first = true;
  // Members in the byte order of their names, as the JSON layer writes objects.
  for (const auto& d : diagnostics) {
    if (!first)
      out += ',';
    first = false;
    out += '{';
    if (d.code) {
      out += "\"code\":";
      if (const auto* text = std::get_if<std::string>(&*d.code))
        append_json_string(out, *text);
      else
        append_signed(out, std::get<std::int64_t>(*d.code));
      out += ',';
    }
    out += "\"message\":";
    append_json_string(out, d.message);
    out += ",\"range\":{\"end\":";
    append_position(out, d.range.end);
    out += ",\"start\":";
    append_position(out, d.range.start);
    out += '}';
    if (d.severity) {
      out += ",\"severity\":";
      append_number(out, static_cast<std::uint64_t>(*d.severity));
    }
    if (d.source) {
      out += ",\"source\":";
      append_json_string(out, *d.source);
    }
    if (d.tags) {
      out += ",\"tags\":[";
      for (std::size_t i = 0; i < d.tags->size(); ++i) {
        if (i > 0)
          out += ',';
        append_number(out, static_cast<std::uint64_t>((*d.tags)[i]));
      }
      out += ']';
    }
    out += '}';
  }
  out += ']';
  return out;
}

} // namespace lsp_types
