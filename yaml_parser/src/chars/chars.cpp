#include "chars/chars.hpp"

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yaml_parser::chars {

bool is_ns_char(char32_t c) {
  if (c >= 0x21 && c <= 0x7E)
    return true;
  if (c == 0x85)
    return true;
  if (c >= 0xA0 && c <= 0xD7FF)
    return true;
  if (c >= 0xE000 && c <= 0xFFFD)
    return c != 0xFEFF;
  return c >= 0x10000 && c <= 0x10FFFF;
}

bool is_uri_char(char c) {
  if (ascii::is_alnum(c))
    return true;
  switch (c) {
  case '!':
  case '#':
  case '$':
  case '&':
  case '\'':
  case '(':
  case ')':
  case '*':
  case '+':
  case ',':
  case '-':
  case '.':
  case '/':
  case ':':
  case ';':
  case '=':
  case '?':
  case '@':
  case '[':
  case ']':
  case '_':
  case '~':
    return true;
  default:
    return false;
  }
}

bool is_ns_tag_char_single(char32_t c) {
  if (c >= 0x80)
    return false;
  const char b = static_cast<char>(c);
  return is_uri_char(b) && b != '!' && !ascii::is_flow_indicator(b);
}

namespace {

// Eight bytes that are all printable ASCII (0x20..0x7E) need no closer look.
inline bool word_is_plain_ascii(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const std::uint64_t below_space = (w - ones * 0x20) & ~w & highs; // byte < 0x20
  const std::uint64_t non_ascii = w & highs;
  const std::uint64_t x = w ^ (ones * 0x7F); // byte == 0x7F
  const std::uint64_t is_del = (x - ones) & ~x & highs;
  return (below_space | non_ascii | is_del) == 0;
}

// Eight bytes that are all printable ASCII, tab, LF or CR: valid UTF-8 that `check_text` lets
// pass. Every mask is exact per byte, so an allowed byte cannot hide a control beside it.
inline bool word_is_ascii_text(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t non_ascii = w & highs;
  // High bit of each byte set where the byte (its low seven bits) is at least 0x20; no carry
  // crosses bytes, since 0x7F + 0x60 < 0x100.
  const std::uint64_t below_space = ~((w & lows) + ones * 0x60) & highs;
  const auto equal = [&](unsigned char b) {
    const std::uint64_t x = w ^ (ones * b);
    return ~(((x & lows) + lows) | x) & highs;
  };
  const std::uint64_t allowed = equal('\t') | equal('\n') | equal('\r');
  return (non_ascii | (below_space & ~allowed) | equal(0x7F)) == 0;
}

#if defined(__SSE2__)
// The same test over sixteen bytes (SSE2 is part of every x86-64).
// All bytes set where the sixteen bytes at `p` pass.
inline __m128i ascii_text_bytes(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Signed compare: bytes from 0x80 up are negative, so only 0x20..0x7F pass it.
  const __m128i from_space = _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F));
  const __m128i printable = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)), from_space);
  const __m128i breaks = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
  return _mm_or_si128(printable, breaks);
}

inline bool block_is_ascii_text(const unsigned char* p) {
  return _mm_movemask_epi8(ascii_text_bytes(p)) == 0xFFFF;
}

// The same over sixteen bytes four times, with one branch: most texts are ASCII throughout.
inline bool blocks64_are_ascii_text(const unsigned char* p) {
  const __m128i all =
      _mm_and_si128(_mm_and_si128(ascii_text_bytes(p), ascii_text_bytes(p + 16)),
                    _mm_and_si128(ascii_text_bytes(p + 32), ascii_text_bytes(p + 48)));
  return _mm_movemask_epi8(all) == 0xFFFF;
}
#endif

// The character at byte `i` when it is outside what may stand inside a line (tab passes; LF and CR
// pass when `allow_breaks`), or std::nullopt.
std::optional<char32_t> flagged_at(const unsigned char* p, std::size_t i, std::size_t n,
                                   bool allow_breaks) {
  const unsigned char b = p[i];
  if (b < 0x80) {
    const bool allowed = b == '\t' || (allow_breaks && (b == '\n' || b == '\r'));
    if ((b < 0x20 && !allowed) || b == 0x7F)
      return char32_t(b);
    return std::nullopt;
  }
  if (b == 0xC2 && i + 1 < n && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F && p[i + 1] != 0x85) {
    return char32_t(p[i + 1]);
  }
  if (b == 0xEF && i + 2 < n && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF)) {
    return char32_t(p[i + 2] == 0xBE ? 0xFFFE : 0xFFFF);
  }
  return std::nullopt;
}

template <bool AllowBreaks>
std::optional<std::pair<std::size_t, char32_t>> find_flagged(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && word_is_plain_ascii(p + i)) {
      i += 8;
      continue;
    }
    if (auto c = flagged_at(p, i, n, AllowBreaks))
      return std::pair{i, *c};
    i += utf8::sequence_length(p[i]);
  }
  return std::nullopt;
}

} // namespace

std::optional<std::pair<std::size_t, char32_t>> find_non_c_printable(std::string_view text) {
  return find_flagged<false>(text);
}

std::optional<std::pair<std::size_t, char32_t>>
find_non_c_printable_except_breaks(std::string_view text) {
  return find_flagged<true>(text);
}

std::size_t find_control_except_tab(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 && b != '\t')
      return i;
  }
  return std::string_view::npos;
}

std::string code_point_text(char32_t c) {
  std::string text = "U+";
  ascii::append_hex(text, static_cast<std::uint32_t>(c), 4, ascii::HexCase::upper);
  return text;
}

std::string non_printable_error_message(char32_t c, std::string_view context) {
  std::string message = "non-printable character ";
  message += code_point_text(c);
  message += " is not allowed in ";
  message += context;
  return message;
}

std::optional<std::pair<char32_t, std::size_t>> decode_hex_escape(std::string_view text,
                                                                  std::size_t n) {
  if (text.size() < n + 1)
    return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t k = 1; k <= n; ++k) {
    const int digit = ascii::hex_digit_value(text[k]);
    if (digit < 0)
      return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit); // at most 8 digits: fits
  }
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
    return std::nullopt;
  return std::pair{char32_t(value), n + 1};
}

std::optional<std::pair<char32_t, std::size_t>> decode_escape(std::string_view after_backslash) {
  if (after_backslash.empty())
    return std::nullopt;
  char32_t c;
  switch (after_backslash[0]) {
  case '0':
    c = 0x00;
    break;
  case 'a':
    c = 0x07;
    break;
  case 'b':
    c = 0x08;
    break;
  case 't':
  case '\t':
    c = 0x09;
    break;
  case 'n':
    c = 0x0A;
    break;
  case 'v':
    c = 0x0B;
    break;
  case 'f':
    c = 0x0C;
    break;
  case 'r':
    c = 0x0D;
    break;
  case 'e':
    c = 0x1B;
    break;
  case ' ':
    c = 0x20;
    break;
  case '"':
    c = 0x22;
    break;
  case '/':
    c = 0x2F;
    break;
  case '\\':
    c = 0x5C;
    break;
  case 'N':
    c = 0x85;
    break;
  case '_':
    c = 0xA0;
    break;
  case 'L':
    c = 0x2028;
    break;
  case 'P':
    c = 0x2029;
    break;
  case 'x':
    return decode_hex_escape(after_backslash, 2);
  case 'u':
    return decode_hex_escape(after_backslash, 4);
  case 'U':
    return decode_hex_escape(after_backslash, 8);
  default:
    return std::nullopt;
  }
  return std::pair{c, std::size_t{1}};
}

TextCheck check_text(std::string_view text) {
  TextCheck check;
  if (text.size() >= max_text_bytes) {
    check.error = validate_text(text);
    return check;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    if (i + 64 <= n && blocks64_are_ascii_text(p + i)) {
      i += 64;
      continue;
    }
    if (i + 16 <= n && block_is_ascii_text(p + i)) {
      i += 16;
      continue;
    }
#endif
    // Breaks and tabs pass here too: almost every word of a text holds one.
    if (i + 8 <= n && word_is_ascii_text(p + i)) {
      i += 8;
      continue;
    }
    const std::size_t len = utf8::well_formed_length(text, i);
    if (len == 0) {
      check.error = validate_text(text); // names the first bad byte with its position
      check.all_printable = false;
      return check;
    }
    if (flagged_at(p, i, n, true))
      check.all_printable = false;
    i += len;
  }
  return check;
}

std::optional<Error> validate_text(std::string_view text) {
  if (text.size() >= max_text_bytes) {
    return Error{"input exceeds maximum allowed size (4 GiB)", Pos{}, ErrorKind::Syntax};
  }
  const auto bad = utf8::find_invalid(text);
  if (!bad)
    return std::nullopt;
  // The prefix before the bad byte is valid UTF-8: its characters can be counted.
  const Pos at = pos::pos_at(text, *bad);
  std::string message = "invalid UTF-8 byte 0x";
  ascii::append_hex(message, static_cast<unsigned char>(text[*bad]), 2, ascii::HexCase::upper);
  message += " in text";
  return Error{message, at, ErrorKind::InvalidCharacter};
}

} // namespace yaml_parser::chars
