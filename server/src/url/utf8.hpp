// UTF-8 checking and repair for the URL layer: the parser works on bytes of valid UTF-8, so
// invalid input is first repaired the way a browser's UTF-8 decoder does.
#pragma once

#include <string>
#include <string_view>

namespace url::detail {

/// Length in bytes (1-4) of the well-formed UTF-8 sequence at the start of `s`, or 0 when `s`
/// does not start with one (surrogates and overlong forms are ill-formed). `s` must not be empty.
std::size_t utf8_sequence_length(std::string_view s);

/// True when `s` is entirely well-formed UTF-8. O(length).
bool is_valid_utf8(std::string_view s);

/// `s` with every maximal ill-formed subsequence replaced by U+FFFD (EF BF BD).
std::string replace_invalid_utf8(std::string_view s);

} // namespace url::detail
