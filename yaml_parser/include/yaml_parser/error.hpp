// The parser's single error record: a message, the position it is reported at, and its kind.
// The kind is part of the contract: the server maps InvalidCharacter to the diagnostic code
// "invalidCharacter" and every other error to "yamlSyntax".
#pragma once

#include "yaml_parser/pos.hpp"

#include <cstdint>
#include <string>

namespace yaml_parser {

enum class ErrorKind : std::uint8_t {
  InvalidCharacter = 0, ///< a character that may not stand where it is
  Syntax = 1,           ///< every other error
};

struct Error {
  std::string message;
  Pos pos;
  ErrorKind kind = ErrorKind::Syntax;
  friend bool operator==(const Error&, const Error&) = default;
};

} // namespace yaml_parser
