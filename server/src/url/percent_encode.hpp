// Percent-encoding and -decoding over bytes, with the WHATWG encode sets. Works on UTF-8 bytes:
// encoding every byte of a code point equals encoding its UTF-8 form, so no decoding is needed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace url::detail {

/// The encode sets, each a superset of the one before it (except special_query vs path).
enum class EncodeSet : std::uint8_t {
  c0_control,    ///< C0 controls and every byte above 0x7E
  fragment,      ///< c0_control + space " < > `
  query,         ///< c0_control + space " # < >
  special_query, ///< query + '
  path,          ///< query + ? ` { }
  userinfo,      ///< path + / : ; = @ [ \ ] ^ |
};

/// True when byte `c` must be written as %XX in the given set.
bool needs_encoding(unsigned char c, EncodeSet set);

/// Appends `c`, percent-encoded ("%C3") when the set requires it.
void append_encoded(std::string& out, unsigned char c, EncodeSet set);

/// Appends `bytes`, each byte percent-encoded when the set requires it.
void append_encoded(std::string& out, std::string_view bytes, EncodeSet set);

/// Appends "%XX" (upper-case hex) for byte `c`.
void append_percent_byte(std::string& out, unsigned char c);

/// The byte that an escape "%XX" (two hex digits, either case) at byte `at` of `bytes` stands
/// for; -1 when no such escape starts there.
int percent_escape_at(std::string_view bytes, std::size_t at);

/// Percent-decodes `bytes`: "%XX" with two hex digits becomes that byte, anything else stays.
std::string percent_decode(std::string_view bytes);

} // namespace url::detail
