#include "lsp_types/json_writer.hpp"

#include <charconv>
#include <cstring>

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

namespace lsp_types {

namespace {

// Whether `byte` is written other than as itself inside a JSON string: a quote, a backslash or
// a control character.
constexpr bool needs_escape(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\';
}

void append_escaped(std::string& out, std::string_view text) {
  out += '"';
  // Runs of bytes written as they stand go in with one append each: a publication of a large
  // text writes megabytes of messages, nearly all of them such runs.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needs_escape(byte))
      continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (byte) {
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
    default: {
      out += "\\u";
      yaml_parser::ascii::append_hex(out, byte, 4);
    }
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// Writes `text` at `at`, answering the end.
char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Writes the position's members at `at` (room for `position_chars`), answering the end.
char* put_position(char* at, const Position& p) {
  at = put(at, "{\"character\":");
  at = std::to_chars(at, at + 10, protocol_number(p.character)).ptr;
  at = put(at, ",\"line\":");
  at = std::to_chars(at, at + 10, protocol_number(p.line)).ptr;
  *at++ = '}';
  return at;
}

// The longest position text: two numbers of at most 10 digits.
constexpr std::size_t position_chars = sizeof("{\"character\":,\"line\":}") - 1 + 2 * 10;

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

// A range is written into a small buffer first and appended once: a publication writes one
// range per diagnostic, and appending it piece by piece cost more than its digits.
void append_range(std::string& out, const Range& r) {
  char text[sizeof("{\"end\":,\"start\":}") - 1 + 2 * position_chars];
  char* at = put(text, "{\"end\":");
  at = put_position(at, r.end);
  at = put(at, ",\"start\":");
  at = put_position(at, r.start);
  *at++ = '}';
  out.append(text, at);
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
