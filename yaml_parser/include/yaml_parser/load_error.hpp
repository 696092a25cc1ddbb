// `LoadError`: why a load failed (the first problem ends the whole load), and `LoadResult`, the
// documents or that error. Each variant has a fixed display text; positions print as the debug
// text of `Pos`, which reaches users through diagnostics.
#pragma once

#include "yaml_parser/error.hpp"
#include "yaml_parser/expected.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace yaml_parser {

struct LoadError {
  /// The event stream's error, unchanged.
  struct Parse {
    Error error;
    friend bool operator==(const Parse&, const Parse&) = default;
  };
  /// Kept for completeness: a missing node becomes an empty scalar, so no load raises it.
  struct UnexpectedEndOfStream {
    friend bool operator==(const UnexpectedEndOfStream&, const UnexpectedEndOfStream&) = default;
  };
  /// A collection start that would open more than `max` collections.
  struct NestingDepthLimit {
    Pos pos;
    std::size_t max = 0;
    friend bool operator==(const NestingDepthLimit&, const NestingDepthLimit&) = default;
  };
  /// A new anchor name beyond `max` distinct names in one document.
  struct AnchorCountLimit {
    Pos pos;
    std::size_t max = 0;
    friend bool operator==(const AnchorCountLimit&, const AnchorCountLimit&) = default;
  };
  /// Alias expansion counted more than `max` nodes in one document.
  struct AliasExpansionLimit {
    Pos pos;
    std::size_t max = 0;
    friend bool operator==(const AliasExpansionLimit&, const AliasExpansionLimit&) = default;
  };
  struct CircularAlias {
    Pos pos;
    std::string name;
    friend bool operator==(const CircularAlias&, const CircularAlias&) = default;
  };
  struct UndefinedAlias {
    Pos pos;
    std::string name;
    friend bool operator==(const UndefinedAlias&, const UndefinedAlias&) = default;
  };
  /// Under the JSON schema, a plain untagged scalar of no JSON type. `value` is the text with
  /// U+0000..U+001F and U+007F written as \uXXXX, cut to 128 characters (then "..." follows).
  struct JsonSchemaNoMatch {
    std::string value;
    Pos pos;
    friend bool operator==(const JsonSchemaNoMatch&, const JsonSchemaNoMatch&) = default;
  };

  using Kind = std::variant<Parse, UnexpectedEndOfStream, NestingDepthLimit, AnchorCountLimit,
                            AliasExpansionLimit, CircularAlias, UndefinedAlias, JsonSchemaNoMatch>;
  Kind kind;

  template <class T> bool is() const { return std::holds_alternative<T>(kind); }
  template <class T> const T* get() const { return std::get_if<T>(&kind); }

  /// The display text, e.g. "nesting depth limit exceeded at Pos { byte_offset: 2048, line: 257,
  /// column: 512 } (max: 256)".
  std::string display() const;

  friend bool operator==(const LoadError&, const LoadError&) = default;
};

/// The documents of a text, or the error that ended its load.
using LoadResult = Expected<std::vector<Document>, LoadError>;

} // namespace yaml_parser
