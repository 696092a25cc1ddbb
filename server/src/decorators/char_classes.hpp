// The Unicode character classes the decorators test: letters next to a color, whitespace around
// the numbers of a functional color. libunistring holds the data.
#pragma once

namespace decorators::detail {

/// The Alphabetic property (letters, letter numbers and the other alphabetic marks).
bool is_alphabetic(char32_t c);
/// Alphabetic or a number (general category N: Nd, Nl, No).
bool is_alphanumeric(char32_t c);
/// The White_Space property.
bool is_white_space(char32_t c);

} // namespace decorators::detail
