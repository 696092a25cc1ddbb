// Cutting a text shown to the user (hover, completion labels, outline details, diagnostic
// messages) to a number of characters, never inside one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lsp_types {

/// The byte length of the first `chars` characters of `text` (all of it when it has fewer).
std::size_t prefix_bytes(std::string_view text, std::size_t chars);

/// `text` when it has at most `max_chars` characters; else its first `max_chars` - 1 followed by
/// "…", so the result is never longer than `max_chars` characters. A limit of 0 keeps the text.
std::string shorten(std::string_view text, std::size_t max_chars);

} // namespace lsp_types
