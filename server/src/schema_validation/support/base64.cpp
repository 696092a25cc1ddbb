/*
 * Both public decoders run one shared block loop and differ just in the symbols they pass for
 * values 62 and 63. Each block is gathered into an integer, checked for leftover low bits, then
 * written out highest byte first. A failure in a later block discards the bytes already decoded.
 */
#include <cstdint>

#include "schema_validation/support/base_encoding.hpp"

namespace schema_validation::support {
namespace {

// `c62` and `c63` are the alphabet's last two symbols: "+" "/" or "-" "_".
int symbol_value(char c, char c62, char c63) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  if (c == c62) {
    return 62;
  }
  if (c == c63) {
    return 63;
  }
  return -1;
}

std::optional<std::string> decode(std::string_view text, char c62, char c63) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t block = 0; block < text.size(); block += 4) {
    const std::string_view symbols = text.substr(block, 4);
    const bool last = block + 4 == text.size();
    std::size_t data = symbols.find('=');
    if (data == std::string_view::npos) {
      data = 4;
    } else if (!last || data < 2 ||
               symbols.find_first_not_of('=', data) != std::string_view::npos) {
      // "=" only at the end of the last block, and at most two of them.
      return std::nullopt;
    }
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < data; ++i) {
      const int value = symbol_value(symbols[i], c62, c63);
      if (value < 0) {
        return std::nullopt;
      }
      bits = (bits << 6) | static_cast<std::uint32_t>(value);
    }
    const std::size_t bytes = data - 1; // 4 symbols: 3 bytes, 3: 2, 2: 1
    // Two symbols hold 12 bits for 1 byte, leaving 4 spare; three hold 18 for 2, leaving 2; four
    // leave none, so the mask below is 0.
    const std::size_t spare = data * 6 - bytes * 8;
    // Without this check "QQ==" and "QR==" would both decode to "A".
    if ((bits & ((std::uint32_t{1} << spare) - 1)) != 0) {
      return std::nullopt;
    }
    bits >>= spare;
    // The index is tested before it is decremented, so the body sees bytes - 1 down to 0.
    for (std::size_t i = bytes; i-- > 0;) {
      out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
  }
  return out;
}

} // namespace

std::optional<std::string> decode_base64(std::string_view text) { return decode(text, '+', '/'); }

std::optional<std::string> decode_base64url(std::string_view text) {
  return decode(text, '-', '_');
}

} // namespace schema_validation::support
