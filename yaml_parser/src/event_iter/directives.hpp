// Directive lines between documents (%YAML, %TAG and reserved directives): each is read into the
// iterator's `DirectiveScope` or refused with an error. Directives produce no events of their
// own; the next document start carries what they recorded.
#pragma once

#include "yaml_parser/error.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace yaml_parser {
class EventIter;
} // namespace yaml_parser

namespace yaml_parser::event_iter::directives {

/// Directive lines accepted per document; the next one fails.
inline constexpr std::size_t max_directives = 64;
/// The longest %TAG handle and prefix, in bytes; one more byte fails.
inline constexpr std::size_t max_tag_handle_bytes = 256;
inline constexpr std::size_t max_tag_prefix_bytes = 4096;

/// Takes the next line (its first byte is "%") and records it in `it.directive_scope`. On an
/// error the line stays taken, nothing of it is recorded and `it.state` is `IterState::Done`.
/// Does nothing when the next line does not begin with "%".
std::optional<Error> try_consume_directive_line(EventIter& it);

/// Byte offset of the first character of a %TAG prefix that may not stand there, or std::nullopt:
/// the first character is "!", an ASCII letter or digit or one of #$&'()*+-./:;=?@_~; the others
/// are in the URI set ("%" only with two hexadecimal digits).
std::optional<std::size_t> validate_tag_prefix(std::string_view text);

} // namespace yaml_parser::event_iter::directives
