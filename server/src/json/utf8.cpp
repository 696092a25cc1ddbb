#include "json/utf8.hpp"

namespace json::utf8 {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

std::string sanitize(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // Continuation bytes needed, and the range the first of them must fall in: the narrowed
    // ranges exclude overlong forms, UTF-16 surrogates and code points above U+10FFFF.
    std::size_t need = 0;
    unsigned char first_lo = 0x80;
    unsigned char first_hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead == 0xE0) {
      need = 2;
      first_lo = 0xA0;
    } else if (lead == 0xED) {
      need = 2;
      first_hi = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
      need = 2;
    } else if (lead == 0xF0) {
      need = 3;
      first_lo = 0x90;
    } else if (lead == 0xF4) {
      need = 3;
      first_hi = 0x8F;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
      need = 3;
    } else {
      out.append(replacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t got = 0;
    while (got < need && j < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[j]);
      const unsigned char lo = got == 0 ? first_lo : 0x80;
      const unsigned char hi = got == 0 ? first_hi : 0xBF;
      if (c < lo || c > hi) {
        break;
      }
      ++j;
      ++got;
    }
    if (got == need) {
      out.append(bytes.substr(i, j - i));
    } else {
      // The lead and the continuation bytes that fit it are one ill-formed subpart; the byte
      // that broke the sequence starts afresh.
      out.append(replacement);
    }
    i = j;
  }
  return out;
}

} // namespace json::utf8
