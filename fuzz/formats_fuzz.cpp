// libFuzzer target for the string formats and the regex and decoder support of schema
// validation: every format check, the pattern rewrite, compiling (directly and through the
// per-thread cache) and searching, and the strict decoders. A decoder must accept exactly the
// canonical encoding of the bytes it returns; any disagreement aborts. "ipv4" and "ipv6" agree
// with the C library's inet_pton (an "ipv6" zone suffix aside), and "uuid" with its 8-4-4-4-12
// hexadecimal grammar.

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "schema_validation/formats/formats.hpp"
#include "schema_validation/support/base_encoding.hpp"
#include "schema_validation/support/limits.hpp"
#include "schema_validation/support/regex.hpp"
#include "schema_validation/support/regex_rewrite.hpp"

namespace {

using namespace schema_validation;

// The view is not NUL-terminated, so its length goes in as the precision; printing still stops at
// the first NUL inside the input. The abort is what makes libFuzzer record the input as a crash.
[[noreturn]] void fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s\n  [%.*s]\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

// Packs each group of up to three bytes into 24 bits and reads them back as four 6-bit symbols.
// The last group is always padded with "=", so a decoder that accepts unpadded text fails the
// comparison. `alphabet` must hold 64 characters.
std::string encode64(std::string_view bytes, const char* alphabet) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t take = bytes.size() - i < 3 ? bytes.size() - i : 3;
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // Missing bytes count as zero, so unused bits come out as zero: "TR==" holds the same byte
      // as "TQ==", but only "TQ==" is written back. The cast keeps bytes from 0x80 up from being
      // sign-extended over the earlier ones.
      v = (v << 8) | (k < take ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // A group of n bytes fills n + 1 symbols. For the single byte "M" (0x4D), `take` is 1 and v
      // is 0x4D0000: the symbols are 19 and 16, "TQ", then "==".
      out += k <= take ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return out;
}

std::string encode32(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 5) {
    const std::size_t take = bytes.size() - i < 5 ? bytes.size() - i : 5;
    // A group of five bytes is 40 bits wide, more than a 32-bit unsigned holds.
    unsigned long long v = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      v = (v << 8) | (k < take ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    // Rounds the bits up to whole 5-bit symbols: 1, 2, 3, 4 and 5 bytes give 2, 4, 5, 7 and 8
    // symbols, and "=" fills the rest of the eight.
    const std::size_t symbols = (take * 8 + 4) / 5;
    for (std::size_t k = 0; k < 8; ++k) {
      out += k < symbols ? kAlphabet[(v >> (35 - 5 * k)) & 31] : '=';
    }
  }
  return out;
}

// Changes ASCII letters only, whatever the locale, and leaves other bytes as they are.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    }
  }
  return out;
}

std::string encode16(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // Without the cast, a negative char would shift to a negative index.
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The 8-4-4-4-12 layout of hexadecimal digits, written out apart from the checker.
bool uuid_grammar(std::string_view text) {
  // 32 digits and 4 hyphens.
  if (text.size() != 36)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !is_hex(text[i]))
      return false;
  }
  return true;
}

// inet_pton reads a C string: a text with a NUL inside has no verdict there.
bool pton(int family, std::string_view text) {
  // inet_pton needs a terminated string, and a view cut at "%" has no NUL at its end.
  const std::string c_text(text);
  unsigned char buffer[16];
  // The result is 1 for a valid address, 0 for an invalid one and -1 for an unsupported family, so
  // only 1 counts as acceptance.
  return inet_pton(family, c_text.c_str(), buffer) == 1;
}

// Calls what find_format returns without a null test, so it must run after the entry point's loop
// has found these names in the table.
void check_addresses_and_uuid(std::string_view input) {
  if (input.find('\0') == std::string_view::npos) {
    if (formats::find_format("ipv4")(input) != pton(AF_INET, input))
      fail("ipv4 disagrees with inet_pton", input);
    // A zone suffix is tolerated: the address is what stands before its "%".
    if (formats::find_format("ipv6")(input) != pton(AF_INET6, input.substr(0, input.find('%'))))
      fail("ipv6 disagrees with inet_pton", input);
  }
  if (formats::find_format("uuid")(input) != uuid_grammar(input))
    fail("uuid disagrees with its grammar", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  static constexpr const char* kNames[] = {"date",
                                           "time",
                                           "date-time",
                                           "duration",
                                           "email",
                                           "idn-email",
                                           "hostname",
                                           "idn-hostname",
                                           "ipv4",
                                           "ipv6",
                                           "uri",
                                           "uri-reference",
                                           "iri",
                                           "iri-reference",
                                           "uri-template",
                                           "uuid",
                                           "regex",
                                           "json-pointer",
                                           "relative-json-pointer"};
  for (const char* name : kNames) {
    const formats::FormatCheck check = formats::find_format(name);
    if (check == nullptr) {
      fail("format missing from the table", name);
    }
    (void)check(input);
  }
  check_addresses_and_uuid(input);
  (void)formats::is_valid_duration_designators(input, "YMD");
  // Either case of the letter will do; a date and time joined by a space must be refused.
  if (formats::is_valid_date_time(input) && input.find_first_of("Tt") == std::string_view::npos) {
    fail("date-time accepted without T", input);
  }

  // Longer inputs skip only the regex part; the decoders below still get them.
  if (input.size() <= support::kMaxPatternBytes) {
    (void)support::rewrite_pattern(input);
    const auto direct = support::compile_regex(input);
    const auto cached = support::get_regex(input);
    // Only success or failure is compared, not the compiled programs.
    if (direct.has_value() != cached.has_value()) {
      fail("cache and direct compile disagree", input);
    }
    if (direct.has_value()) {
      if (direct->program_bytes() > support::kMaxProgramBytes) {
        fail("program over the size limit", input);
      }
      (void)direct->search(input);
    }
  }

  // Decoding and encoding again must give the input back byte for byte. A refused input ends the
  // check here, since there are no bytes to encode.
  if (const auto bytes = support::decode_base64(input);
      bytes &&
      encode64(*bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") !=
          input) {
    fail("base64 accepted a non-canonical text", input);
  }
  if (const auto bytes = support::decode_base64url(input);
      bytes &&
      encode64(*bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") !=
          input) {
    fail("base64url accepted a non-canonical text", input);
  }
  // The encoder writes capitals only, so accepting lowercase letters is a finding here.
  if (const auto bytes = support::decode_base32(input); bytes && encode32(*bytes) != input) {
    fail("base32 accepted a non-canonical text", input);
  }
  // Hexadecimal digits may come in either case, so the input is raised first: "4d" decodes to one
  // byte, which is written back as "4D".
  if (const auto bytes = support::decode_base16(input); bytes && encode16(*bytes) != upper(input)) {
    fail("base16 accepted a non-canonical text", input);
  }
  return 0;
}
