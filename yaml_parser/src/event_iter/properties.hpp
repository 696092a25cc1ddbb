// Node property scanners: tags (shorthand, non-specific, verbatim) and anchor names, with their
// length limits. They read one line's text, allocate nothing and know nothing of the iterator;
// the property line handlers that use them are `EventIter` members (state.hpp).
#pragma once

#include "event_iter/directive_scope.hpp"
#include "yaml_parser/error.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <string_view>
#include <variant>

namespace yaml_parser::event_iter::properties {

/// The longest anchor name, in bytes; one more byte fails.
inline constexpr std::size_t max_anchor_bytes = 1024;
/// The longest tag after its "!" (after "!!" for the secondary handle), in bytes.
inline constexpr std::size_t max_tag_bytes = 4096;
/// The longest verbatim tag URI (between "!<" and ">"), in bytes.
inline constexpr std::size_t max_verbatim_uri_bytes = 4096;

/// A tag property as written.
struct ScannedTag {
  /// What tag resolution takes: the shorthand with its handle ("!!str", "!local", "!e!x"), "!",
  /// or a verbatim tag's bare URI. Refers to the text scanned.
  std::string_view tag;
  /// The raw property's byte length minus 1 (the "!"): it runs through the ">" of a verbatim tag.
  std::size_t length = 0;
  /// Written "!<...>": the tag is the URI as it stands, never read through a handle.
  bool verbatim = false;
};

/// Byte length of the longest prefix of `text` made of tag characters and "%" escapes (3 bytes).
std::size_t scan_tag_suffix(std::string_view text);

/// True for "!", "!!" and "!" + one or more of [0-9A-Za-z-] + "!".
bool is_valid_tag_handle(std::string_view text);

/// Scans a tag property. `after` is the text after the "!", `from` the text from the "!", `at`
/// the position of the "!"; every error is at `at`. The handle of a named tag is not looked up.
std::variant<ScannedTag, Error> scan_tag(std::string_view after, std::string_view from, Pos at);

/// The tag `tag` stands for: a verbatim tag as written, a shorthand through `scope`'s handles.
ResolvedTag resolve(const ScannedTag& tag, const DirectiveScope& scope, Pos at);

/// The anchor or alias name at the start of `text` (the text after "&" or "*"; `at` is the sigil's
/// position): the longest run of ns-chars other than ",[]{}", referring to `text`.
std::variant<std::string_view, Error> scan_anchor_name(std::string_view text, Pos at);

} // namespace yaml_parser::event_iter::properties
