// Clickable links: http, https and file URLs written in scalar values (keys included), and the
// files named by scalars tagged "!include", resolved against the document's own URL.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "url/url.hpp"
#include "yaml_parser/node.hpp"
#include "yaml_parser/pos.hpp"

namespace decorators::document_links {

/// The link pattern as RE2 reads it: the scheme http, https or file in lower case, "://", and
/// one or more characters that are none of whitespace, < > " { } | \ ^ ` [ ] ( ). RE2's "\s" is
/// ASCII only, so whitespace is spelled out as the Unicode White_Space property: "\t"-"\r",
/// U+0085 and the separators (\p{Z}). Compiled once per process, on first use.
inline constexpr std::string_view URL_REGEX =
    "(https?|file)://[^\\t-\\r\\x{85}\\p{Z}<>\"{}|\\\\^`\\[\\]()]+";

/// Texts over this many bytes (after the trailing punctuation is stripped) make no link.
inline constexpr std::size_t kMaxUrlBytes = 2048;

struct DocumentLink {
  yaml_parser::Span span; ///< the bytes of the text the link covers
  url::Url target;
  std::optional<std::string> tooltip; ///< only for "!include" links
};

/// Appends the links of every scalar under `node` in document order (mapping keys before their
/// values; aliases give nothing). `base` is the document's URL, against which "!include" paths
/// resolve; without it relative paths give no link. O(node text).
void collect_node_links(const yaml_parser::Node& node, const url::Url* base,
                        std::vector<DocumentLink>& links, const yaml_parser::LineIndex& line_index);

/// The URL an "!include" path names: an absolute http, https or file URL as written, an absolute
/// path as a file URL, anything else relative to the directory of `base`. `std::nullopt` when
/// nothing parses or a relative path has no base.
std::optional<url::Url> resolve_include_path(std::string_view path, const url::Url* base);

/// The URL texts of one value: byte offset and length of each, the trailing , . ! : ; ? removed,
/// in order. Over-long texts and texts that do not parse as URLs are left out.
std::vector<std::pair<std::size_t, std::size_t>> find_urls(std::string_view value);

} // namespace decorators::document_links
