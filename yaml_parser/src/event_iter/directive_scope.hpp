// The directive state of one document: its %TAG table, the number of directive lines read for it
// and its %YAML version. Filled between documents, read by the next document start, and reset at
// every "..." and every in-document "---". Tag resolution against that table lives here too; it
// reads the table and never changes it.
#pragma once

#include "yaml_parser/error.hpp"
#include "yaml_parser/event.hpp"
#include "yaml_parser/maybe_owned_text.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace yaml_parser {

/// A resolved tag (borrowing the tag text given, or owned) or the error that stops resolution.
using ResolvedTag = std::variant<MaybeOwnedText, Error>;

struct DirectiveScope {
  /// handle ("!", "!!", "!e!") -> prefix; no default entries (the standard handles are built
  /// into tag resolution).
  std::unordered_map<std::string, std::string> tag_handles;
  std::size_t directive_count = 0; ///< %YAML, %TAG and reserved directives alike
  std::optional<YamlVersionNumber> version;

  /// Resolves a shorthand tag as `event_iter::properties::scan_tag` gives it (with its handle,
  /// or "!"); a verbatim tag is its URI as written and never comes here. "!" and local tags
  /// without a %TAG "!" come back borrowing `tag`; a resolved tag is an owned copy of at most
  /// `max_resolved_tag_bytes` bytes.
  /// Errors (undefined handle, too long, a character outside the URI set) are at `at`.
  ResolvedTag resolve_tag(std::string_view tag, Pos at) const;

  /// Copies of the %TAG pairs sorted by handle in byte order. O(n log n) in the table size.
  std::vector<TagDirective> tag_directives() const;
};

namespace event_iter::directive_scope {

/// The longest resolved tag, in bytes; one more byte fails.
inline constexpr std::size_t max_resolved_tag_bytes = 4096;

/// The prefix "!!" stands for unless a %TAG directive redefines it (18 bytes).
inline constexpr std::string_view standard_tag_prefix = "tag:yaml.org,2002:";

/// A view of `text` itself when it holds no "%"; otherwise an owned copy in which each "%" and
/// two hexadecimal digits became the character U+0000-U+00FF of that byte value (in UTF-8). A
/// "%" without two hexadecimal digits after it stays as it is.
MaybeOwnedText percent_decode(std::string_view text);

/// Appends `percent_decode(text)` to `out` without an intermediate copy.
void append_percent_decoded(std::string& out, std::string_view text);

/// `text[i]` is "%" followed by two hexadecimal digits (a 3-byte escape).
bool is_percent_escape(std::string_view text, std::size_t i);

/// Byte offset of the first character of `text` outside the URI set (`chars::is_uri_char`, and
/// "%" with two hexadecimal digits), or std::nullopt.
std::optional<std::size_t> validate_resolved_tag(std::string_view text);

} // namespace event_iter::directive_scope
} // namespace yaml_parser
