// "duration": the ISO 8601 duration forms JSON Schema allows, whole numbers only.
#include "schema_validation/formats/formats.hpp"
#include "yaml_parser/ascii.hpp"

namespace schema_validation::formats {
namespace {

using yaml_parser::ascii::is_digit;

} // namespace

bool is_valid_duration_designators(std::string_view text, std::string_view designators) {
  // Position in `designators` after the last one used: each group must use a later one.
  std::size_t next_allowed = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t digits_begin = i;
    while (i < text.size() && is_digit(text[i])) {
      ++i;
    }
    // Fails on a designator without a number ("Y") and on a number without a designator ("3").
    if (i == digits_begin || i == text.size()) {
      return false;
    }
    const std::size_t which = designators.find(text[i]);
    // With "YMD", "1M2Y" fails: M sets `next_allowed` to 2 and Y is found at 0. A repeated
    // designator fails the same way.
    if (which == std::string_view::npos || which < next_allowed) {
      return false;
    }
    next_allowed = which + 1;
    ++i;
  }
  return true;
}

bool is_valid_duration(std::string_view text) {
  if (text.size() < 2 || text[0] != 'P') {
    return false;
  }
  const std::string_view rest = text.substr(1);
  // Weeks stand alone: "P1Y2W" leaves "1Y" before the final W, and the Y is refused as a
  // non-digit.
  if (rest.back() == 'W') {
    const std::string_view weeks = rest.substr(0, rest.size() - 1);
    if (weeks.empty()) {
      return false;
    }
    for (char c : weeks) {
      if (!is_digit(c)) {
        return false;
      }
    }
    return true;
  }
  const std::size_t t = rest.find('T');
  if (t == std::string_view::npos) {
    return is_valid_duration_designators(rest, "YMD");
  }
  const std::string_view time_part = rest.substr(t + 1);
  // The date list may be empty, as in "PT5M", where M is looked up in "HMS". The time list would
  // pass when empty too, so "P1YT" needs the explicit test.
  return is_valid_duration_designators(rest.substr(0, t), "YMD") && !time_part.empty() &&
         is_valid_duration_designators(time_part, "HMS");
}

} // namespace schema_validation::formats
