/*
 * Escapes and unescapes URL text one byte at a time. A table built at compile time holds one bit
 * per encode set for each byte value, so deciding whether to escape is a lookup and a shift, and
 * both append_encoded overloads go through that test. Decoding ignores the table: percent_decode
 * asks percent_escape_at at each position and copies the byte when no escape starts there.
 */
#include "url/percent_encode.hpp"
#include "yaml_parser/ascii.hpp"

#include <array>

namespace url::detail {
namespace {

// One bit per encode set; a byte's entry says in which sets it must be encoded.
constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> t{};
  auto bit = [](EncodeSet s) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(s)); };
  const std::uint8_t all = bit(EncodeSet::c0_control) | bit(EncodeSet::fragment) |
                           bit(EncodeSet::query) | bit(EncodeSet::special_query) |
                           bit(EncodeSet::path) | bit(EncodeSet::userinfo);
  for (unsigned c = 0; c < 256; ++c) {
    // Covers DEL and every byte of a multi-byte UTF-8 sequence, so non-ASCII text is escaped in
    // all sets.
    if (c < 0x20 || c > 0x7E) {
      t[c] = all;
    }
  }
  const std::uint8_t from_query = bit(EncodeSet::query) | bit(EncodeSet::special_query) |
                                  bit(EncodeSet::path) | bit(EncodeSet::userinfo);
  for (char c : {' ', '"', '<', '>'}) {
    t[static_cast<unsigned char>(c)] |= from_query | bit(EncodeSet::fragment);
  }
  t['`'] |= bit(EncodeSet::fragment) | bit(EncodeSet::path) | bit(EncodeSet::userinfo);
  t['#'] |= from_query;
  t['\''] |= bit(EncodeSet::special_query);
  for (char c : {'?', '{', '}'}) {
    t[static_cast<unsigned char>(c)] |= bit(EncodeSet::path) | bit(EncodeSet::userinfo);
  }
  for (char c : {'/', ':', ';', '=', '@', '[', '\\', ']', '^', '|'}) {
    t[static_cast<unsigned char>(c)] |= bit(EncodeSet::userinfo);
  }
  // '%' has no bit in any set, so append_encoded leaves existing escapes alone; a literal '%' is
  // escaped only by calling append_percent_byte directly.
  return t;
}

constexpr std::array<std::uint8_t, 256> kTable = make_table();

} // namespace

bool needs_encoding(unsigned char c, EncodeSet set) {
  // The shift must match the enum order used in make_table: '?' has entry 0x30, so path (4) yields
  // 1 and query (2) yields 0.
  return (kTable[c] >> static_cast<unsigned>(set)) & 1u;
}

void append_percent_byte(std::string& out, unsigned char c) {
  out += '%';
  yaml_parser::ascii::append_hex(out, c, 2, yaml_parser::ascii::HexCase::upper);
}

void append_encoded(std::string& out, unsigned char c, EncodeSet set) {
  if (needs_encoding(c, set)) {
    append_percent_byte(out, c);
  } else {
    out += static_cast<char>(c);
  }
}

void append_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
  for (char c : bytes) {
    append_encoded(out, static_cast<unsigned char>(c), set);
  }
}

int percent_escape_at(std::string_view bytes, std::size_t at) {
  // Both digits must lie inside the input, so a trailing "%4" is no escape and percent_decode
  // keeps it as text.
  if (at + 2 >= bytes.size() || bytes[at] != '%')
    return -1;
  const int high = yaml_parser::ascii::hex_digit_value(bytes[at + 1]);
  const int low = yaml_parser::ascii::hex_digit_value(bytes[at + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::string percent_decode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int byte = percent_escape_at(bytes, i);
    if (byte < 0) {
      out += bytes[i];
    } else {
      out += static_cast<char>(byte);
      // The loop's own ++i steps over the third byte. Decoded output is not scanned again: "%2541"
      // becomes "%41", not "A".
      i += 2;
    }
  }
  return out;
}

} // namespace url::detail
