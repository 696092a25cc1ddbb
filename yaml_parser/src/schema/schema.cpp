/*
 * Resolves the text of a plain scalar to a type by its spelling alone, under YAML's core rules and
 * under the narrower JSON rules. The core side picks its tests from the first character and falls
 * back to the string tag, so it has an answer for every text. The JSON side compares whole
 * spellings and returns an empty optional when nothing fits, leaving that case to its caller. No
 * state is kept between calls.
 */
#include "yaml_parser/schema.hpp"
#include "yaml_parser/ascii.hpp"

namespace yaml_parser::schema {
namespace {

using ascii::is_digit;
bool is_octal(char c) { return c >= '0' && c <= '7'; }
using ascii::is_hex;

// True for an empty view, so callers that need at least one character must check the length
// themselves.
bool all_of(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c))
      return false;
  return true;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool is_one_of(std::string_view s, std::string_view a, std::string_view b, std::string_view c) {
  return s == a || s == b || s == c;
}

} // namespace

bool is_core_int(std::string_view text) {
  const bool signed_ = !text.empty() && (text[0] == '+' || text[0] == '-');
  const std::string_view rest = signed_ ? text.substr(1) : text;
  if (rest.empty())
    return false;
  if (signed_) {
    // Octal and hexadecimal forms take no sign; signed decimals have no leading zero.
    if (starts_with(rest, "0o") || starts_with(rest, "0x"))
      return false;
    // Zero is accepted apart because the next test wants a first digit of 1 to 9: "-0" and "-12"
    // are integers, "-012" is not.
    if (rest == "0")
      return true;
    return rest[0] >= '1' && rest[0] <= '9' && all_of(rest, is_digit);
  }
  if (starts_with(rest, "0o"))
    return rest.size() > 2 && all_of(rest.substr(2), is_octal);
  if (starts_with(rest, "0x"))
    return rest.size() > 2 && all_of(rest.substr(2), is_hex);
  // "012" is no integer, and without a point or exponent no float either, so it ends up a string;
  // "012.5" still passes as a float.
  if (rest.size() >= 2 && rest[0] == '0')
    return false;
  return all_of(rest, is_digit);
}

// Expects the sign to be stripped already. "1.5e-3" splits at the 'e' into mantissa "1.5" and
// exponent "-3", which are checked separately.
bool is_core_decimal_float(std::string_view text) {
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  if (e != std::string_view::npos) {
    std::string_view exponent = text.substr(e + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
      exponent.remove_prefix(1);
    if (exponent.empty() || !all_of(exponent, is_digit))
      return false;
  }
  if (!mantissa.empty() && mantissa[0] == '.') {
    return mantissa.size() > 1 && all_of(mantissa.substr(1), is_digit);
  }
  const std::size_t dot = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, dot);
  if (whole.empty() || !all_of(whole, is_digit))
    return false;
  // Digits alone count as a float only with an exponent: "1e3" passes, "13" is left to
  // is_core_int.
  if (dot == std::string_view::npos)
    return e != std::string_view::npos;
  // Nothing after the point is fine, as all_of accepts an empty view: "1." is a float.
  return all_of(mantissa.substr(dot + 1), is_digit);
}

bool is_core_float(std::string_view text) {
  // Tested before the sign is removed, so "+.nan" is not a float while "-.inf" is.
  if (is_one_of(text, ".nan", ".NaN", ".NAN"))
    return true;
  std::string_view rest = text;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-'))
    rest.remove_prefix(1);
  if (is_one_of(rest, ".inf", ".Inf", ".INF"))
    return true;
  return is_core_decimal_float(rest);
}

const std::string_view& resolve_core_plain(std::string_view text) {
  if (text.empty())
    return kNullTag;
  switch (text[0]) {
  case '~':
    return text.size() == 1 ? kNullTag : kStrTag;
  case 'n':
  case 'N':
    return is_one_of(text, "null", "Null", "NULL") ? kNullTag : kStrTag;
  case 't':
  case 'T':
  case 'f':
  case 'F':
    return is_one_of(text, "true", "True", "TRUE") || is_one_of(text, "false", "False", "FALSE")
               ? kBoolTag
               : kStrTag;
  case '+':
  case '-':
  case '0':
  case '1':
  case '2':
  case '3':
  case '4':
  case '5':
  case '6':
  case '7':
  case '8':
  case '9':
    if (is_core_int(text))
      return kIntTag;
    return is_core_float(text) ? kFloatTag : kStrTag;
  case '.':
    return is_core_float(text) ? kFloatTag : kStrTag;
  // Every core number starts with a sign, a digit or a point, so no other first character needs
  // the number tests.
  default:
    return kStrTag;
  }
}

bool is_json_float(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == '-')
    ++i;
  if (i >= n)
    return false;
  // A leading zero is taken alone: for "01" the cursor stops at 1 and the final length check
  // fails.
  if (text[i] == '0') {
    ++i;
  } else if (text[i] >= '1' && text[i] <= '9') {
    while (i < n && is_digit(text[i]))
      ++i;
  } else {
    return false;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i]))
      ++i;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
      ++i;
    // Remembers where the exponent digits begin, so that "1e" and "1e+" are rejected for having
    // none.
    const std::size_t digits = i;
    while (i < n && is_digit(text[i]))
      ++i;
    if (i == digits)
      return false;
  }
  return i == n;
}

std::optional<JsonType> resolve_json_plain(std::string_view text) {
  if (text == "null")
    return JsonType::Null;
  if (text == "true" || text == "false")
    return JsonType::Bool;
  const std::string_view digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  // Integers must be tested before floats, because is_json_float also accepts "12" and "-0".
  if (digits == "0" ||
      (!digits.empty() && digits[0] >= '1' && digits[0] <= '9' && all_of(digits, is_digit)))
    return JsonType::Int;
  if (is_json_float(text))
    return JsonType::Float;
  return std::nullopt;
}

const std::string_view& json_type_tag(JsonType type) {
  switch (type) {
  case JsonType::Int:
    return kIntTag;
  case JsonType::Float:
    return kFloatTag;
  case JsonType::Bool:
    return kBoolTag;
  case JsonType::Null:
    return kNullTag;
  }
  return kStrTag;
}

} // namespace yaml_parser::schema
