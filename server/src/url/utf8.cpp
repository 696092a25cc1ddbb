#include "url/utf8.hpp"

namespace url::detail {
namespace {

// Length of the maximal subpart of an ill-formed sequence at the start of `s` (at least 1): the
// longest prefix that could still begin a well-formed sequence. Replacing each such subpart by one
// U+FFFD is what the WHATWG UTF-8 decoder does.
std::size_t maximal_subpart(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  unsigned char lo = 0x80, hi = 0xBF;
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
  std::size_t i = 1;
  for (; i <= need && i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < lo || b > hi) {
      return i;
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return i;
}

} // namespace

std::size_t utf8_sequence_length(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    return 1;
  }
  const std::size_t n = maximal_subpart(s);
  const std::size_t want = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  return n == want && b0 >= 0xC2 && b0 <= 0xF4 ? n : 0;
}

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = utf8_sequence_length(s.substr(i));
    if (n == 0) {
      return false;
    }
    i += n;
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t i = 0;
  while (i < s.size()) {
    const std::string_view rest = s.substr(i);
    const std::size_t n = utf8_sequence_length(rest);
    if (n != 0) {
      out.append(rest.substr(0, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      i += maximal_subpart(rest);
    }
  }
  return out;
}

} // namespace url::detail
