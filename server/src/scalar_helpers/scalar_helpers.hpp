// Pure readers over a scalar's text: numbers (integer and float) and the plain texts that a
// YAML 1.1 reader takes for a boolean, a number, a timestamp or null while YAML 1.2 may read a
// string.
// Texts are compared exactly (no trimming). Nothing here allocates, keeps state or fails:
// an unreadable text gives an absent result or false.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scalar_helpers {

/// ".inf"/"-.inf"/".nan" in their three spellings, else a decimal float: digits with a fraction
/// and/or an exponent (a text of digits alone is no float); leading "+" signs are dropped. Too
/// large gives an infinity, too small a zero, both keeping the sign. One pass, O(length).
std::optional<double> parse_float(std::string_view text);

/// An optional sign, then decimal digits without a leading zero (0 itself is fine), "0o" octal
/// or "0x" hexadecimal (lower-case prefixes; after the prefix one more sign may follow). Absent
/// for anything else and for every value outside the signed 64-bit range. O(length).
std::optional<std::int64_t> parse_integer(std::string_view text);

/// True for exactly y Y n N yes Yes YES no No NO on On ON off Off OFF.
bool is_yaml11_bool(std::string_view text);

/// True when the text is "0" followed by at least one digit 0-7 and nothing else.
bool is_yaml11_octal(std::string_view text);

/// True when some common YAML 1.1 reader (the 1.1 type repository as libyaml-family and
/// PyYAML-style resolvers apply it) takes this plain text for something other than a string:
/// null ("", "~", null forms), a boolean (`is_yaml11_bool` and the true/false forms), an int
/// (binary "0b", octal "0NNN", hexadecimal "0x", "0o", digits with "_" or ",", sexagesimal
/// "1:30"), a float (with "_", sexagesimal "1:30.5", ".5", "1.", ".inf", ".nan"), a timestamp
/// or date ("2018-12-28", "2018-12-28T19:21:20Z" and its spaced forms), the merge key "<<" or
/// the value key "=". Where the readers' patterns differ the union counts, so a text any of them
/// reads otherwise is never taken for a plain string. Also true for every YAML 1.2 core-schema
/// non-string. O(length).
bool is_yaml11_non_string(std::string_view text);

/// The value a YAML 1.1 reader gives the octal digits after the leading "0" (for the messages
/// that explain the difference); 0 when it would pass the signed 64-bit range.
std::int64_t yaml11_octal_value(std::string_view digits);

/// "true" for y Y yes Yes YES on On ON, "false" for every other text (meant for texts that
/// `is_yaml11_bool` accepted). The view refers to a static text.
std::string_view yaml11_bool_canonical(std::string_view text);

} // namespace scalar_helpers
