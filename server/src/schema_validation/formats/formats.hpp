// The checks of the JSON Schema "format" keyword: one pure function per supported format name,
// each taking the UTF-8 text of a string scalar and answering whether it is valid, plus the lookup
// by exact format name that the validation walk uses. No state, no locks, nothing thrown. A
// "character" below is a Unicode scalar value; a "byte" a byte of the UTF-8 text.
#pragma once

#include <string_view>

namespace schema_validation::formats {

/// "date": YYYY-MM-DD, exactly 10 bytes, with the month's real length (leap years by the
/// Gregorian rule; year 0000 is a leap year).
bool is_valid_date(std::string_view text);

/// "time": hh:mm:ss[.frac] followed by "Z"/"z" or a +hh:mm / -hh:mm offset. Second 60 is accepted
/// in any minute.
bool is_valid_time(std::string_view text);

/// "date-time": a "date", "T" or "t" (the first one in the text), a "time".
bool is_valid_date_time(std::string_view text);

/// "duration": "P" followed by weeks (P3W) or by date designators and an optional "T" with at
/// least one time designator. Whole numbers only.
bool is_valid_duration(std::string_view text);

/// One designator list of a duration: groups of one or more digits each followed by one
/// character of `designators` ("YMD" or "HMS"); each designator at most once and in the order of
/// `designators`, skipping allowed. An empty list is valid.
bool is_valid_duration_designators(std::string_view text, std::string_view designators);

/// "email": a non-empty part before the last "@"; after it a non-empty domain that holds a "."
/// and neither begins nor ends with one.
bool is_valid_email(std::string_view text);

/// "idn-email": a non-empty part before the last "@"; after it a domain that passes the strict
/// internationalised-domain-name conversion (see `is_valid_idn_hostname`).
bool is_valid_idn_email(std::string_view text);

/// "hostname": 1 to 253 bytes (counted before one final "." is dropped); labels of 1 to 63
/// letters, digits and "-", neither beginning nor ending with "-".
bool is_valid_hostname(std::string_view text);

/// "idn-hostname": the strict conversion to ASCII succeeds (UTS 46 non-transitional mapping,
/// STD3 ASCII rules, hyphen rules, valid "xn--" labels, labels of 1 to 63 bytes and at most 253
/// bytes in all, a final "." aside). Runs libidn2 on non-ASCII labels.
bool is_valid_idn_hostname(std::string_view text);

/// "ipv4": four dotted decimal parts, each 0 to 255 without leading zeros.
bool is_valid_ipv4(std::string_view text);

/// "ipv6": a textual IPv6 address ("::" once at most, optional dotted IPv4 tail); everything from
/// the first "%" (a zone) is ignored, but a text beginning with "%" is rejected.
bool is_valid_ipv6(std::string_view text);

/// "uri": a scheme (a letter, then letters, digits, "+", "-", ".") followed by ":"; the rest is
/// not looked at.
bool is_valid_uri(std::string_view text);

/// "uri-reference": empty, a "uri", beginning with "/", "?" or "#", or holding no ":".
bool is_valid_uri_reference(std::string_view text);

/// "iri": an RFC 3987 IRI (scheme ":" hierarchical part ["?" query] ["#" fragment]). The text
/// must be valid UTF-8.
bool is_valid_iri(std::string_view text);

/// "iri-reference": an RFC 3987 IRI or relative reference.
bool is_valid_iri_reference(std::string_view text);

/// "uri-template": no control byte (below 0x20, or 0x7F) and balanced, non-nested braces; the
/// inside of a brace is not checked.
bool is_valid_uri_template(std::string_view text);

/// "uuid": 36 bytes, hex digits with "-" at bytes 8, 13, 18 and 23. Version and variant are not
/// checked.
bool is_valid_uuid(std::string_view text);

/// "regex": at most 1024 bytes and compiles under the same rules and compiled-size limit as
/// schema patterns (`support::compile_regex`). Compiles anew on every call: no cache.
bool is_valid_regex(std::string_view text);

/// "json-pointer": empty, or "/" then text in which every "~" is followed by "0" or "1".
bool is_valid_json_pointer(std::string_view text);

/// "relative-json-pointer": one or more digits, then exactly "#" or a "json-pointer".
bool is_valid_relative_json_pointer(std::string_view text);

/// A format check: text in, valid or not out.
using FormatCheck = bool (*)(std::string_view text);

/// The check of the format named exactly `name` (case-sensitive), or nullptr for a name that is
/// not one of the 19 supported formats.
FormatCheck find_format(std::string_view name);

/// True when `text` is valid for the format `name`; every text is valid for an unknown name.
bool format_accepts(std::string_view name, std::string_view text);

} // namespace schema_validation::formats
