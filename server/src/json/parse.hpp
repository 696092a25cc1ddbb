// Reading JSON text into a `json::Value`. Never throws: a text that is not one JSON value, or
// that nests deeper than the caller allows, comes back as a `ParseError`. Numbers keep their
// written form: "-0" is a float, unlike in plain nlohmann::json, where it is the integer 0.
#pragma once

#include "yaml_parser/expected.hpp"
#include "json/limits.hpp"
#include "json/value.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace json {

enum class ParseErrorKind : std::uint8_t {
  /// not one JSON value: a bad token, ill-formed UTF-8 in a string, text after the value, a
  /// number beyond the range of a double (1e400), ...
  Syntax,
  TooDeep, ///< a value lies deeper than the depth the caller allowed
};

struct ParseError {
  ParseErrorKind kind = ParseErrorKind::Syntax;
  /// One line of valid UTF-8 for logs and messages, e.g. "parse error at line 1, column 5:
  /// syntax error while parsing value - unexpected end of input; ...". Bounded in length.
  std::string message;
};

/// A parsed value or the reason the text was refused.
using ParseResult = yaml_parser::Expected<Value, ParseError>;

/// Parses `text` as exactly one JSON value (RFC 8259; surrounding whitespace and a leading UTF-8
/// byte order mark allowed, nothing else after the value). Duplicate object keys: the last one
/// wins. A value at depth above `max_depth` (arrays and objects around it; the root is at 0)
/// refuses the whole text with `ParseErrorKind::TooDeep`, so with 50 an array nested 50 deep
/// holding a number is accepted and 51 deep is not. Never throws except std::bad_alloc.
/// Iterative: stack use does not grow with the nesting of the text. O(size of text).
ParseResult parse(std::string_view text, std::size_t max_depth = limits::default_max_depth);

/// A string of the text that the caller has already read (a long one, read faster than the JSON
/// library reads strings): `token` is its place among all string tokens of the text, keys and
/// values alike, counted from 0 in text order.
struct DecodedString {
  std::size_t token = 0;
  std::string value;
};

/// `parse`, except that the string tokens named in `decoded` (sorted by `token`) take their
/// value from there, moved out, whatever the text holds in their place (usually ""). Lets a
/// caller cut long strings out of the text instead of having them read again.
ParseResult parse(std::string_view text, std::size_t max_depth, std::span<DecodedString> decoded);

} // namespace json
