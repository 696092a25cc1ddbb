// "date", "time" and "date-time": fixed-position RFC 3339 forms, read byte by byte.
#include "schema_validation/formats/formats.hpp"
#include "yaml_parser/ascii.hpp"

namespace schema_validation::formats {
namespace {

using yaml_parser::ascii::is_digit;

// The value of `count` digits starting at `pos`, or -1 when one of them is not a digit. The
// caller guarantees the bytes exist.
int read_number(std::string_view s, std::size_t pos, std::size_t count) {
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!is_digit(s[i])) {
      return -1;
    }
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

// The century case needs the last test: 1900 divides by 100 but not by 400, so it is no leap year,
// while 2000 is one.
bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A month outside 1 to 12 would fall into the default and get 31 days, so `is_valid_date` checks
// the month before calling.
int days_in_month(int year, int month) {
  switch (month) {
  case 2:
    return is_leap_year(year) ? 29 : 28;
  case 4:
  case 6:
  case 9:
  case 11:
    return 30;
  default:
    return 31;
  }
}

// hh:mm:ss with an optional "." and one or more digits; nothing else.
bool is_valid_partial_time(std::string_view s) {
  // The length test comes first because it guards the indexing here and the fixed reads below,
  // which do no bounds checks of their own.
  if (s.size() < 8 || s[2] != ':' || s[5] != ':') {
    return false;
  }
  const int hour = read_number(s, 0, 2);
  const int minute = read_number(s, 3, 2);
  const int second = read_number(s, 6, 2);
  // A non-digit pair arrives as -1 and fails the lower bounds. Second 60 passes to admit leap
  // seconds.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
    return false;
  }
  if (s.size() == 8) {
    return true;
  }
  // A size of 9 here means a "." with no digit after it, so "12:30:45." fails.
  if (s[8] != '.' || s.size() == 9) {
    return false;
  }
  for (std::size_t i = 9; i < s.size(); ++i) {
    if (!is_digit(s[i])) {
      return false;
    }
  }
  return true;
}

// +hh:mm or -hh:mm.
bool is_valid_numeric_offset(std::string_view s) {
  if (s.size() != 6 || (s[0] != '+' && s[0] != '-') || s[3] != ':') {
    return false;
  }
  const int hour = read_number(s, 1, 2);
  const int minute = read_number(s, 4, 2);
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

} // namespace

bool is_valid_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return false;
  }
  const int year = read_number(text, 0, 4);
  const int month = read_number(text, 5, 2);
  const int day = read_number(text, 8, 2);
  // The year can only be negative when a byte was not a digit; for month and day the lower bound
  // of 1 also catches that -1.
  if (year < 0 || month < 1 || month > 12 || day < 1) {
    return false;
  }
  return day <= days_in_month(year, month);
}

bool is_valid_time(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  const char last = text.back();
  if (last == 'Z' || last == 'z') {
    return text.size() >= 9 && is_valid_partial_time(text.substr(0, text.size() - 1));
  }
  // In "12:30:45+02:00" the sign is at 8, the earliest place that leaves room for hh:mm:ss. It
  // stays in the second slice because the offset check reads it.
  const std::size_t sign = text.find_last_of("+-");
  if (sign == std::string_view::npos || sign < 8) {
    return false;
  }
  return is_valid_partial_time(text.substr(0, sign)) && is_valid_numeric_offset(text.substr(sign));
}

bool is_valid_date_time(std::string_view text) {
  const std::size_t t = text.find_first_of("Tt");
  if (t == std::string_view::npos) {
    return false;
  }
  // When the "T" is the last byte, the second slice is empty and `is_valid_time` refuses it.
  return is_valid_date(text.substr(0, t)) && is_valid_time(text.substr(t + 1));
}

} // namespace schema_validation::formats
