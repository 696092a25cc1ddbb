// The table from format name to check. Names are compared exactly: "Email" is not "email".
#include <array>
#include <utility>

#include "schema_validation/formats/formats.hpp"

namespace schema_validation::formats {
namespace {

// Maps each format name to its check function; `find_format` scans the entries in order and
// `format_accepts` calls what it finds. The array size is written out: an extra entry without
// raising it does not compile, and a size above the number of entries leaves pairs with an empty
// name and a null check.
constexpr std::array<std::pair<std::string_view, FormatCheck>, 19> kFormats{{
    {"date", is_valid_date},
    {"time", is_valid_time},
    {"date-time", is_valid_date_time},
    {"duration", is_valid_duration},
    {"email", is_valid_email},
    {"idn-email", is_valid_idn_email},
    {"hostname", is_valid_hostname},
    {"idn-hostname", is_valid_idn_hostname},
    {"ipv4", is_valid_ipv4},
    {"ipv6", is_valid_ipv6},
    {"uri", is_valid_uri},
    {"uri-reference", is_valid_uri_reference},
    {"iri", is_valid_iri},
    {"iri-reference", is_valid_iri_reference},
    {"uri-template", is_valid_uri_template},
    {"uuid", is_valid_uuid},
    {"regex", is_valid_regex},
    {"json-pointer", is_valid_json_pointer},
    {"relative-json-pointer", is_valid_relative_json_pointer},
}};

} // namespace

FormatCheck find_format(std::string_view name) {
  for (const auto& [format_name, check] : kFormats) {
    if (format_name == name) {
      return check;
    }
  }
  return nullptr;
}

// The null test must come before the call, since an unknown name yields no function to run.
bool format_accepts(std::string_view name, std::string_view text) {
  const FormatCheck check = find_format(name);
  return check == nullptr || check(text);
}

} // namespace schema_validation::formats
