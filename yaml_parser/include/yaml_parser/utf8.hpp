// UTF-8 for the parser and the server alike: reading one character, writing one, checking a
// whole text and repairing one that is not well-formed. Well-formed means RFC 3629: no overlong
// forms, no UTF-16 surrogates, nothing above U+10FFFF. Two readers, because callers differ:
// `decode` is the scanners' fast reader for text already checked once, `decode_well_formed` is
// for text from anywhere. Character classes beyond ASCII are not here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace yaml_parser::utf8 {

/// U+FFFD REPLACEMENT CHARACTER, in UTF-8.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

/// One character read from a text: its code point and its length in bytes.
struct Decoded {
  char32_t code_point;
  std::size_t length;

  friend bool operator==(const Decoded&, const Decoded&) = default;
};

/// Whether `byte` is a continuation byte (10xxxxxx), i.e. not the first byte of a character.
constexpr bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

/// Byte length of the sequence that a lead byte announces by its shape: 1 for ASCII and for a
/// byte that cannot lead (a continuation byte, F8-FF); 2, 3 or 4 otherwise. C0, C1 and F5-F7
/// count as leads here: only `well_formed_length` rejects them.
constexpr std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80)
    return 1;
  if ((lead & 0xE0) == 0xC0)
    return 2;
  if ((lead & 0xF0) == 0xE0)
    return 3;
  if ((lead & 0xF8) == 0xF0)
    return 4;
  return 1;
}

/// Reads the character at byte `i` (< text.size()) of a text already known to be well-formed
/// (the parser checks its input once, then scans it). It never reads past the end: a byte that
/// cannot lead, a truncated sequence or a missing continuation byte reads as U+FFFD of length 1.
/// It does not look for overlong forms, surrogates or values above U+10FFFF; those decode by
/// their bits. O(1).
inline Decoded decode(std::string_view text, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char lead = p[i];
  if (lead < 0x80)
    return {lead, 1};
  const std::size_t len = sequence_length(lead);
  if (len == 1 || i + len > text.size())
    return {0xFFFD, 1};
  char32_t c = lead & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    if ((p[i + k] & 0xC0) != 0x80)
      return {0xFFFD, 1};
    c = (c << 6) | (p[i + k] & 0x3F);
  }
  return {c, len};
}

/// Length in bytes (1-4) of the well-formed sequence at byte `i` (< text.size()), or 0 when none
/// starts there (stray or impossible byte, overlong form, surrogate, above U+10FFFF, cut short).
/// O(1).
inline std::size_t well_formed_length(std::string_view text, std::size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char b = p[i];
  if (b < 0x80)
    return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF)
    len = 2;
  else if (b == 0xE0) {
    len = 3;
    lo = 0xA0;
  } else if (b == 0xED) {
    len = 3;
    hi = 0x9F;
  } else if (b >= 0xE1 && b <= 0xEF)
    len = 3;
  else if (b == 0xF0) {
    len = 4;
    lo = 0x90;
  } else if (b == 0xF4) {
    len = 4;
    hi = 0x8F;
  } else if (b >= 0xF1 && b <= 0xF3)
    len = 4;
  else
    return 0;
  if (len > text.size() - i)
    return 0;
  if (p[i + 1] < lo || p[i + 1] > hi)
    return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if ((p[i + k] & 0xC0) != 0x80)
      return 0;
  }
  return len;
}

/// Reads the character at byte `i` (< text.size()) of a text from anywhere: its code point and
/// length, or {U+FFFD, 0} when no well-formed sequence starts there (see `well_formed_length`).
/// O(1).
inline Decoded decode_well_formed(std::string_view text, std::size_t i) {
  const std::size_t len = well_formed_length(text, i);
  if (len == 0)
    return {0xFFFD, 0};
  return decode(text, i);
}

/// Appends `code_point` (a scalar value, at most U+10FFFF) in 1-4 bytes.
void append(std::string& out, char32_t code_point);

/// The byte offset of the first byte where `text` stops being well-formed, or none. O(size).
std::optional<std::size_t> find_invalid(std::string_view text);

/// Whether all of `text` is well-formed. O(size).
inline bool is_valid(std::string_view text) { return !find_invalid(text); }

/// `text` with each maximal ill-formed subpart (the longest run that could still begin a
/// well-formed sequence, else one byte) replaced by one U+FFFD, as the WHATWG decoder and
/// Unicode's recommended practice do. Well-formed text comes back unchanged. O(size).
std::string repair(std::string_view text);

} // namespace yaml_parser::utf8
