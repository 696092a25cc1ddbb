#include <cstdint>

#include "schema_validation/support/base_encoding.hpp"

namespace schema_validation::support {
namespace {

int symbol_value(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= '2' && c <= '7') {
    return c - '2' + 26;
  }
  return -1;
}

// Symbols carried by a last block of 1 to 5 bytes: a block of 8 symbols holds 40 bits.
// Any other symbol count (1, 3 or 6) leaves a symbol without a whole byte.
int bytes_for_symbols(std::size_t symbols) {
  switch (symbols) {
  case 2:
    return 1;
  case 4:
    return 2;
  case 5:
    return 3;
  case 7:
    return 4;
  case 8:
    return 5;
  default:
    return -1;
  }
}

} // namespace

std::optional<std::string> decode_base32(std::string_view text) {
  if (text.size() % 8 != 0) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() / 8 * 5);
  for (std::size_t block = 0; block < text.size(); block += 8) {
    const std::string_view symbols = text.substr(block, 8);
    const bool last = block + 8 == text.size();
    // Padding runs to the end of the last block and nowhere else.
    std::size_t data = symbols.find('=');
    if (data == std::string_view::npos) {
      data = 8;
    } else if (!last || symbols.find_first_not_of('=', data) != std::string_view::npos) {
      return std::nullopt;
    }
    const int bytes = bytes_for_symbols(data);
    if (bytes < 0) {
      return std::nullopt;
    }
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < data; ++i) {
      const int value = symbol_value(symbols[i]);
      if (value < 0) {
        return std::nullopt;
      }
      bits = (bits << 5) | static_cast<std::uint64_t>(value);
    }
    // The low bits past the last whole byte must be zero.
    const std::size_t spare = data * 5 - static_cast<std::size_t>(bytes) * 8;
    if ((bits & ((std::uint64_t{1} << spare) - 1)) != 0) {
      return std::nullopt;
    }
    bits >>= spare;
    for (int i = bytes - 1; i >= 0; --i) {
      out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
  }
  return out;
}

} // namespace schema_validation::support
