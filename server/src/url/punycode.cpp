/*
 * Rebuilds a label's code points by repeated insertion. The text before the last '-' seeds the
 * output, then each variable-length base-36 number says how far to move through the pairs of code
 * point and position before inserting the next character. The thresholds that end a number depend
 * on bias, which adapt recomputes after each number, so the input can only be decoded front to
 * back. UTF-8 is produced once all insertions have succeeded.
 */
#include "url/punycode.hpp"
#include "yaml_parser/utf8.hpp"

#include <cstdint>
#include <vector>

namespace url::detail {
namespace {

constexpr std::uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
constexpr std::uint32_t kInitialBias = 72, kInitialN = 128;
constexpr std::uint32_t kMax = 0x7FFFFFFF; // keeps all intermediate sums free of overflow

// Scales the last distance down to a new bias. num_points must not be zero; the caller passes the
// output length including the character about to be inserted. The loop runs while delta exceeds
// 455.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t num_points, bool first_time) {
  delta = first_time ? delta / kDamp : delta / 2;
  delta += delta / num_points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTmin) * kTmax) / 2) {
    delta /= kBase - kTmin;
    k += kBase;
  }
  return k + (kBase - kTmin + 1) * delta / (delta + kSkew);
}

int digit_value(char c) {
  if (c >= 'a' && c <= 'z')
    return c - 'a';
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= '0' && c <= '9')
    return c - '0' + 26;
  return -1;
}

} // namespace

std::optional<std::string> punycode_decode(std::string_view input) {
  std::vector<std::uint32_t> output;
  const std::size_t delimiter = input.rfind('-');
  std::size_t in = 0;
  if (delimiter != std::string_view::npos) {
    for (std::size_t j = 0; j < delimiter; ++j) {
      const auto c = static_cast<unsigned char>(input[j]);
      if (c >= 0x80) {
        return std::nullopt;
      }
      output.push_back(c);
    }
    in = delimiter + 1;
  }
  std::uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  while (in < input.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= input.size()) {
        return std::nullopt;
      }
      const int d = digit_value(input[in++]);
      if (d < 0) {
        return std::nullopt;
      }
      const auto digit = static_cast<std::uint32_t>(d);
      // Tests by division so that i + digit * w cannot pass kMax; multiplying first could wrap
      // around.
      if (digit > (kMax - i) / w) {
        return std::nullopt;
      }
      i += digit * w;
      // Clamps k - bias to 1..26. With the initial bias of 72, k = 36 and 72 give 1 and k = 108
      // gives 26. A digit below t is the number's last.
      const std::uint32_t t = k <= bias ? kTmin : k >= bias + kTmax ? kTmax : k - bias;
      if (digit < t) {
        break;
      }
      if (w > kMax / (kBase - t)) {
        return std::nullopt;
      }
      w *= kBase - t;
    }
    const auto count = static_cast<std::uint32_t>(output.size() + 1);
    // Needs i before it is reduced below. The ++i after each insertion keeps later values of old_i
    // above 0, so only the first round counts as first_time.
    bias = adapt(i - old_i, count, old_i == 0);
    if (i / count > kMax - n) {
      return std::nullopt;
    }
    // For "mnchen-3ya" the digits 29, 24, 0 give i = 29 + 24 * 35 = 869 and count is 7: n becomes
    // 128 + 124 = 252 (U+00FC), inserted at index 1.
    n += i / count;
    i %= count;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) {
      return std::nullopt;
    }
    output.insert(output.begin() + i, n);
    ++i;
  }
  std::string utf8;
  utf8.reserve(output.size() * 3);
  for (std::uint32_t cp : output) {
    yaml_parser::utf8::append(utf8, static_cast<char32_t>(cp));
  }
  return utf8;
}

} // namespace url::detail
