#include "yaml_parser/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace yaml_parser::utf8 {

void append(std::string& out, char32_t code_point) {
  const auto c = static_cast<std::uint32_t>(code_point);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<std::size_t> find_invalid(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time: most of a text is ASCII.
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const std::size_t len = well_formed_length(text, i);
    if (len == 0)
      return i;
    i += len;
  }
  return std::nullopt;
}

namespace {

// Length of the maximal ill-formed subpart at byte `i`, where no well-formed sequence starts:
// the lead and the continuation bytes that still fit it, at least one byte. The byte that broke
// the sequence starts afresh.
std::size_t maximal_subpart(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  unsigned char lo = 0x80, hi = 0xBF; // allowed range of the next byte
  std::size_t need = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0)
      lo = 0xA0;
    if (b0 == 0xED)
      hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0)
      lo = 0x90;
    if (b0 == 0xF4)
      hi = 0x8F;
  } else {
    return 1;
  }
  std::size_t k = 1;
  for (; k <= need && i + k < text.size(); ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if (b < lo || b > hi)
      return k;
    lo = 0x80;
    hi = 0xBF;
  }
  return k;
}

} // namespace

std::string repair(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = well_formed_length(text, i);
    if (len != 0) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out.append(replacement_character);
      i += maximal_subpart(text, i);
    }
  }
  return out;
}

} // namespace yaml_parser::utf8
