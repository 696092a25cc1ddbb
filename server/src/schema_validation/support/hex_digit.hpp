// The value of one hexadecimal digit, shared by the Base16 decoder and the pattern rewriter.
#pragma once

namespace schema_validation::support {

/// 0-15 for 0-9, a-f and A-F; -1 for any other character.
constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace schema_validation::support
