#include "scalar_helpers/scalar_helpers.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/schema.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace scalar_helpers {

using yaml_parser::ascii::is_blank;

namespace {

constexpr std::uint64_t kMagnitudeOfMin = std::uint64_t{1} << 63; // |INT64_MIN|

using yaml_parser::ascii::is_digit;

int digit_value(char c, unsigned base) {
  const int value = yaml_parser::ascii::hex_digit_value(c);
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// The unsigned value of a non-empty digit run, or absent for a foreign character or a value
// above 2^63 (the largest magnitude any signed 64-bit value has). Never overflows: the check
// happens before each multiply.
std::optional<std::uint64_t> read_magnitude(std::string_view digits, unsigned base) {
  if (digits.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = digit_value(c, base);
    if (d < 0)
      return std::nullopt;
    if (value > (kMagnitudeOfMin - static_cast<std::uint64_t>(d)) / base)
      return std::nullopt;
    value = value * base + static_cast<std::uint64_t>(d);
  }
  return value;
}

std::optional<std::int64_t> signed_value(std::uint64_t magnitude, bool negative) {
  if (!negative) {
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
  }
  if (magnitude == kMagnitudeOfMin)
    return std::numeric_limits<std::int64_t>::min();
  return -static_cast<std::int64_t>(magnitude);
}

// Where the decimal grammar is satisfied but the value does not fit a double, the standard
// reader reports "out of range" without a value; the sign of the decimal exponent of the first
// significant digit tells overflow (infinity) from underflow (zero).
double out_of_range_value(std::string_view int_digits, std::string_view frac_digits,
                          std::int64_t exponent, bool negative) {
  std::int64_t scientific = 0;
  bool found = false;
  for (std::size_t i = 0; i < int_digits.size() && !found; ++i)
    if (int_digits[i] != '0') {
      scientific = static_cast<std::int64_t>(int_digits.size() - i) - 1;
      found = true;
    }
  for (std::size_t j = 0; j < frac_digits.size() && !found; ++j)
    if (frac_digits[j] != '0') {
      scientific = -static_cast<std::int64_t>(j) - 1;
      found = true;
    }
  const bool overflow = found && scientific + exponent >= 0;
  const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

// Cursor over a text for the YAML 1.1 patterns below: each `take_*` consumes what it names and
// says how much it took.
struct Reader {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at == text.size(); }
  bool take(char c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  template <class Pred> std::size_t take_while(Pred pred, std::size_t most = SIZE_MAX) {
    const std::size_t from = at;
    while (at < text.size() && at - from < most && pred(text[at]))
      ++at;
    return at - from;
  }
};

// Numbers as the YAML 1.1 int and float patterns write them, widened to what the readers in use
// accept: "_" and "," between digits (Ruby's resolver reads "1,000" as 1000), a sexagesimal
// part after any first digit, more periods after the first one (the 1.1 float pattern's
// "[0-9.]*"), an exponent with or without its sign. At least one digit.
bool is_yaml11_number(std::string_view text) {
  Reader r{text};
  if (!r.take('+'))
    r.take('-');
  const std::string_view rest = text.substr(r.at);
  if (rest == ".inf" || rest == ".Inf" || rest == ".INF" || rest == ".nan" || rest == ".NaN" ||
      rest == ".NAN")
    return true;
  auto digit_or_separator = [](char c) { return is_digit(c) || c == '_' || c == ','; };
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'b' || rest[1] == 'x' || rest[1] == 'o')) {
    const char base = rest[1];
    r.at += 2;
    const std::size_t from = r.at;
    r.take_while([&](char c) {
      const bool in_base = base == 'b'   ? (c == '0' || c == '1')
                           : base == 'o' ? (c >= '0' && c <= '7')
                                         : yaml_parser::ascii::hex_digit_value(c) >= 0;
      return in_base || c == '_' || c == ',';
    });
    return r.done() && r.at > from;
  }
  bool any_digit = false;
  if (r.at < text.size() && is_digit(text[r.at])) {
    any_digit = true;
    r.take_while(digit_or_separator);
    // Sexagesimal groups: ":" and one or two digits, "1:30", "22:22", "1:02:03".
    while (r.take(':'))
      if (r.take_while(is_digit, 2) == 0)
        return false;
  }
  if (r.take('.'))
    for (; !r.done() && (is_digit(text[r.at]) || text[r.at] == '_' || text[r.at] == '.'); ++r.at)
      any_digit |= is_digit(text[r.at]);
  if (!any_digit)
    return false;
  if (r.take('e') || r.take('E')) {
    if (!r.take('+'))
      r.take('-');
    if (r.take_while(is_digit) == 0)
      return false;
  }
  return r.done();
}

// The YAML 1.1 timestamp: a date "YYYY-MM-DD" alone, or with one- or two-digit month and day, a
// "T", "t" or blanks, the time "H:MM:SS", a fraction and a zone ("Z" or an offset, blanks allowed
// before it as PyYAML reads it).
bool is_yaml11_timestamp(std::string_view text) {
  Reader r{text};
  if (r.take_while(is_digit) != 4 || !r.take('-'))
    return false;
  const std::size_t month = r.take_while(is_digit, 2);
  if (month == 0 || !r.take('-'))
    return false;
  const std::size_t day = r.take_while(is_digit, 2);
  if (day == 0)
    return false;
  if (r.done())
    return true; // the date form, read broadly: one-digit month and day too
  if (!r.take('T') && !r.take('t') && r.take_while(is_blank) == 0)
    return false;
  if (r.take_while(is_digit, 2) == 0 || !r.take(':') || r.take_while(is_digit, 2) != 2 ||
      !r.take(':') || r.take_while(is_digit, 2) != 2)
    return false;
  if (r.take('.'))
    r.take_while(is_digit);
  if (r.done())
    return true;
  r.take_while(is_blank);
  if (r.take('Z'))
    return r.done();
  if (!r.take('+') && !r.take('-'))
    return false;
  if (r.take_while(is_digit, 2) == 0)
    return false;
  if (r.take(':') && r.take_while(is_digit, 2) != 2)
    return false;
  return r.done();
}

} // namespace

std::optional<double> parse_float(std::string_view text) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (text == ".inf" || text == ".Inf" || text == ".INF")
    return inf;
  if (text == "-.inf" || text == "-.Inf" || text == "-.INF")
    return -inf;
  if (text == ".nan" || text == ".NaN" || text == ".NAN")
    return std::numeric_limits<double>::quiet_NaN();

  // Gate: one "+" then one "-" may lead; what follows must hold a fraction or an exponent, so
  // that a text of digits alone stays an integer.
  std::string_view gate = text;
  if (!gate.empty() && gate.front() == '+')
    gate.remove_prefix(1);
  if (!gate.empty() && gate.front() == '-')
    gate.remove_prefix(1);
  if (gate.empty() || gate.find_first_of(".eE") == std::string_view::npos)
    return std::nullopt;

  std::string_view body = text;
  while (!body.empty() && body.front() == '+')
    body.remove_prefix(1);

  const std::size_t n = body.size();
  std::size_t i = 0;
  const bool negative = i < n && body[i] == '-';
  if (negative)
    ++i;
  const std::size_t int_begin = i;
  while (i < n && is_digit(body[i]))
    ++i;
  const std::string_view int_digits = body.substr(int_begin, i - int_begin);
  std::string_view frac_digits;
  if (i < n && body[i] == '.') {
    const std::size_t frac_begin = ++i;
    while (i < n && is_digit(body[i]))
      ++i;
    frac_digits = body.substr(frac_begin, i - frac_begin);
  }
  if (int_digits.empty() && frac_digits.empty())
    return std::nullopt;
  std::int64_t exponent = 0;
  if (i < n && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (body[i] == '+' || body[i] == '-'))
      exponent_negative = body[i++] == '-';
    const std::size_t exp_begin = i;
    constexpr std::int64_t cap = 1'000'000'000'000; // far past any double, far below overflow
    while (i < n && is_digit(body[i])) {
      if (exponent < cap)
        exponent = exponent * 10 + (body[i] - '0');
      ++i;
    }
    if (i == exp_begin)
      return std::nullopt;
    if (exponent_negative)
      exponent = -exponent;
  }
  if (i != n)
    return std::nullopt;

  double value = 0.0;
  const auto [end, error] =
      std::from_chars(body.data(), body.data() + n, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range)
    return out_of_range_value(int_digits, frac_digits, exponent, negative);
  if (error != std::errc() || end != body.data() + n)
    return std::nullopt;
  return value;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  bool negate = false;
  std::string_view body = text;
  if (!body.empty() && body.front() == '-') {
    negate = true;
    body.remove_prefix(1);
  } else if (!body.empty() && body.front() == '+') {
    body.remove_prefix(1);
  }
  if (body.empty())
    return std::nullopt;

  std::optional<std::int64_t> value;
  if (body.size() > 1 && body.front() == '0') {
    unsigned base = 0;
    if (body[1] == 'o')
      base = 8;
    else if (body[1] == 'x')
      base = 16;
    else
      return std::nullopt; // no leading zeros
    std::string_view rest = body.substr(2);
    bool inner_negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      inner_negative = rest.front() == '-';
      rest.remove_prefix(1);
    }
    const auto magnitude = read_magnitude(rest, base);
    if (!magnitude)
      return std::nullopt;
    value = signed_value(*magnitude, inner_negative);
  } else {
    const auto magnitude = read_magnitude(body, 10);
    if (!magnitude)
      return std::nullopt;
    value = signed_value(*magnitude, false);
  }
  if (!value || !negate)
    return value;
  // "-0x-8000000000000000" would negate the most negative value into itself, a negative
  // number for a positive text: it has no signed 64-bit value, so it reads as no integer.
  if (*value == std::numeric_limits<std::int64_t>::min())
    return std::nullopt;
  return -*value;
}

bool is_yaml11_bool(std::string_view text) {
  switch (text.size()) {
  case 1:
    return text == "y" || text == "Y" || text == "n" || text == "N";
  case 2:
    return text == "no" || text == "No" || text == "NO" || text == "on" || text == "On" ||
           text == "ON";
  case 3:
    return text == "yes" || text == "Yes" || text == "YES" || text == "off" || text == "Off" ||
           text == "OFF";
  default:
    return false;
  }
}

bool is_yaml11_octal(std::string_view text) {
  if (text.size() < 2 || text.front() != '0')
    return false;
  for (char c : text.substr(1))
    if (c < '0' || c > '7')
      return false;
  return true;
}

bool is_yaml11_non_string(std::string_view text) {
  if (yaml_parser::schema::resolve_core_plain(text) != yaml_parser::schema::kStrTag)
    return true;
  return text.empty() || text == "<<" || text == "=" || is_yaml11_bool(text) ||
         is_yaml11_number(text) || is_yaml11_timestamp(text);
}

std::string_view yaml11_bool_canonical(std::string_view text) {
  const bool yes = text == "y" || text == "Y" || text == "yes" || text == "Yes" || text == "YES" ||
                   text == "on" || text == "On" || text == "ON";
  return yes ? std::string_view("true") : std::string_view("false");
}

std::int64_t yaml11_octal_value(std::string_view digits) {
  constexpr std::uint64_t max =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (value > (max - d) / 8)
      return 0;
    value = value * 8 + d;
  }
  return static_cast<std::int64_t>(value);
}

} // namespace scalar_helpers
