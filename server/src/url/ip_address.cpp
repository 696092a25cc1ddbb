/*
 * Reads and writes numeric hosts. Whether a domain counts as an IPv4 address is decided first, by
 * its last label; only then is it parsed, and both steps share one reader for a single part. IPv6
 * text is read in one left-to-right pass into eight pieces, and the gap of a "::" is opened at the
 * end. The serializers append to the string they are given, and nothing is kept between calls.
 */
#include "url/ip_address.hpp"

#include "url/errors.hpp"
#include "url/percent_encode.hpp"
#include "yaml_parser/ascii.hpp"

namespace url::detail {

using yaml_parser::unexpected;
namespace {

using yaml_parser::ascii::is_digit;

// One IPv4 part ("0x7f", "0177", "1"); an empty text after a "0x" is 0. Values above 2^32 are
// clamped to 2^32: the caller only needs to know they are too big.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // Checked before the prefix is removed: an empty part, as in "1..2", is no number, while a bare
  // "0x" is.
  if (input.empty()) {
    return std::nullopt;
  }
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  std::uint64_t value = 0;
  constexpr std::uint64_t kClamp = std::uint64_t{1} << 32;
  for (char c : input) {
    unsigned digit = 0;
    if (radix == 16 && yaml_parser::ascii::is_hex(c)) {
      digit = static_cast<unsigned>(yaml_parser::ascii::hex_digit_value(c));
    } else if (radix == 10 && is_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    // Cannot overflow: value is at most 2^32 here, so 16 times that plus a digit stays far below
    // 2^64.
    value = value * radix + digit;
    if (value > kClamp) {
      value = kClamp;
    }
  }
  return value;
}

} // namespace

bool ends_in_a_number(std::string_view domain) {
  // One trailing dot does not make an empty last label ("1.2.3.4." ends in 4).
  if (domain.size() > 1 && domain.back() == '.') {
    domain.remove_suffix(1);
  }
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) {
      all_digits = all_digits && is_digit(c);
    }
    if (all_digits) {
      return true;
    }
  }
  return parse_ipv4_number(last).has_value();
}

Result<std::uint32_t> parse_ipv4(std::string_view input) {
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  if (!input.empty() && input.back() == '.') {
    input.remove_suffix(1); // one trailing dot is allowed
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Also refuses a second trailing dot: "1.2.3.4.." still has an empty fifth part here.
    if (count == 4) {
      return unexpected(Error{errors::invalid_ipv4});
    }
    const auto n = parse_ipv4_number(part);
    if (!n) {
      return unexpected(Error{errors::invalid_ipv4});
    }
    numbers[count++] = *n;
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) {
      return unexpected(Error{errors::invalid_ipv4});
    }
  }
  const std::uint64_t last = numbers[count - 1];
  // The last part fills all the bytes the earlier ones leave: below 2^24 when count is 2, below
  // 256 when it is 4. The clamped 2^32 fails even when count is 1.
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) {
    return unexpected(Error{errors::invalid_ipv4});
  }
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

Result<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) { return i < n ? input[i] : '\0'; };
  const Error fail{errors::invalid_ipv6};

  if (at(p) == ':' && p < n) {
    if (at(p + 1) != ':' || p + 1 >= n) {
      return fail;
    }
    p += 2;
    ++piece;
    compress = piece;
  }
  while (p < n) {
    if (piece == 8) {
      return fail;
    }
    // A colon where a piece should start is the second half of a "::". It uses up one piece, so
    // "::" stands for at least one zero piece. A second "::" would leave the length of both gaps
    // open and is refused.
    if (input[p] == ':') {
      if (compress) {
        return fail;
      }
      ++p;
      ++piece;
      compress = piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // A fifth hex digit stays unread and fails below, being neither a colon nor the end.
    while (length < 4 && p < n && yaml_parser::ascii::is_hex(input[p])) {
      value = value * 16 + static_cast<unsigned>(yaml_parser::ascii::hex_digit_value(input[p]));
      ++p;
      ++length;
    }
    if (p < n && input[p] == '.') {
      if (length == 0) {
        return fail;
      }
      // The digits just read as hex were the first decimal octet, so step back and read them again
      // in base 10. The dotted tail fills two pieces and can start at piece 6 at the latest.
      p -= length;
      if (piece > 6) {
        return fail;
      }
      unsigned numbers_seen = 0;
      while (p < n) {
        if (numbers_seen > 0) {
          if (input[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return fail;
          }
        }
        if (p >= n || !is_digit(input[p])) {
          return fail;
        }
        int ipv4_piece = -1;
        while (p < n && is_digit(input[p])) {
          const int number = input[p] - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return fail; // no leading zeros
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) {
            return fail;
          }
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) {
          ++piece;
        }
      }
      if (numbers_seen != 4) {
        return fail;
      }
      break;
    }
    if (p < n && input[p] == ':') {
      ++p;
      // A single colon may not end the address. "1::" gets past this, because its second colon is
      // still unread.
      if (p >= n) {
        return fail;
      }
    } else if (p < n) {
      return fail;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress) {
    // Moves the pieces after the gap to the end, last one first. For "1::2:3", compress is 2 and
    // piece is 4, so two swaps take 3 from index 3 to 7 and 2 from index 2 to 6, leaving zeros
    // between.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return fail;
  }
  return address;
}

void serialize_ipv4(std::string& out, std::uint32_t address) {
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) {
      out += '.';
    }
  }
}

void serialize_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces becomes "::".
  int compress = -1;
  int best = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) {
      ++j;
    }
    // Strictly greater, so the earlier of two equal runs wins.
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) {
      continue;
    }
    ignore0 = false;
    if (compress == i) {
      // Past the start, the piece before has already written one colon: 1, six zeros, 1 gives "1:"
      // then ":" then "1".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    yaml_parser::ascii::append_hex(out, address[i]);
    if (i != 7) {
      out += ':';
    }
  }
}

} // namespace url::detail
