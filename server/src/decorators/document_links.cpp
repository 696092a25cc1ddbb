// Links in scalar values. The pattern is searched with RE2, the second of the program's two
// RE2 users: the schema validator's wrapper rewrites schema dialect patterns, bounds their size,
// caches them per thread and only answers whether a pattern matches, while links need the match
// offsets of one constant pattern shared by every thread. So this file keeps its own thin use.
#include "decorators/document_links.hpp"

#include <re2/re2.h>

#include <cstdlib>

#include "decorators/source_place.hpp"

namespace decorators::document_links {

namespace {

using yaml_parser::Node;
using yaml_parser::ScalarStyle;

constexpr std::string_view kIncludeTag = "!include";
constexpr std::string_view kIncludeTooltip = "Open included file";

/// The compiled pattern: built by the first caller (a function-local static is initialised
/// once, thread-safely), read-only afterwards.
const RE2& url_pattern() {
  static const RE2 pattern = [] {
    RE2::Options options; // UTF-8, case-sensitive, leftmost-first
    options.set_log_errors(false);
    return RE2(re2::StringPiece(URL_REGEX.data(), URL_REGEX.size()), options);
  }();
  if (!pattern.ok())
    std::abort(); // a constant that does not compile is a programming error
  return pattern;
}

bool is_trailing_punctuation(char c) {
  return c == ',' || c == '.' || c == '!' || c == ':' || c == ';' || c == '?';
}

/// Every match of the pattern in `value` as (offset, stripped length, parsed URL), in order.
template <class Visit> void for_each_url(std::string_view value, Visit&& visit) {
  const RE2& pattern = url_pattern();
  re2::StringPiece input(value.data(), value.size());
  re2::StringPiece match;
  std::size_t from = 0;
  while (from < value.size() &&
         pattern.Match(input, from, value.size(), RE2::UNANCHORED, &match, 1)) {
    const std::size_t start = static_cast<std::size_t>(match.data() - value.data());
    const std::size_t end = start + match.size();
    std::size_t stripped = end;
    while (stripped > start && is_trailing_punctuation(value[stripped - 1]))
      --stripped;
    const std::string_view text = value.substr(start, stripped - start);
    if (!text.empty() && text.size() <= kMaxUrlBytes) {
      if (auto parsed = url::parse(text))
        visit(start, text.size(), std::move(*parsed));
    }
    from = end > from ? end : from + 1; // a match is never empty; guard all the same
  }
}

void include_link(const Node::Scalar& scalar, const url::Url* base,
                  std::vector<DocumentLink>& links) {
  const std::string_view value = scalar.value.view();
  if (value.empty() || value.find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos)
    return;
  auto target = resolve_include_path(value, base);
  if (!target)
    return;
  links.push_back(DocumentLink{scalar.loc, std::move(*target), std::string(kIncludeTooltip)});
}

void scalar_links(const Node::Scalar& scalar, std::vector<DocumentLink>& links,
                  const yaml_parser::LineIndex& line_index) {
  const std::string_view value = scalar.value.view();
  if (value.find("://") == std::string_view::npos)
    return; // the common case: no link possible, no regex search
  const bool one_line = line_index.same_line(scalar.loc.start, scalar.loc.end);
  detail::ScalarPlacer placer(scalar, line_index.source());
  for_each_url(value, [&](std::size_t start, std::size_t length, url::Url target) {
    // Each link covers its URL's own characters, in a block scalar as elsewhere (a URL holds no
    // blank, so no folded line break runs through one). A URL whose text does not stand in the
    // source as in the value (an escape) falls back to the scalar only when that is one line:
    // a link over many lines for one URL would hide the scalar's other links.
    std::optional<yaml_parser::Span> span = placer.place(start, start + length);
    if (!span && one_line)
      span = scalar.loc;
    if (!span)
      return;
    links.push_back(DocumentLink{*span, std::move(target), std::nullopt});
  });
}

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> find_urls(std::string_view value) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for_each_url(value, [&](std::size_t start, std::size_t length, const url::Url&) {
    out.emplace_back(start, length);
  });
  return out;
}

std::optional<url::Url> resolve_include_path(std::string_view path, const url::Url* base) {
  if (path.starts_with("http://") || path.starts_with("https://") || path.starts_with("file://")) {
    auto parsed = url::parse(path);
    return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
  }
  if (path.starts_with('/')) {
    std::string text = "file://";
    text += path;
    auto parsed = url::parse(text);
    return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
  }
  if (base == nullptr)
    return std::nullopt;
  auto directory = url::parse(".", base);
  if (!directory)
    return std::nullopt;
  auto joined = url::parse(path, &*directory);
  return joined ? std::optional(std::move(*joined)) : std::nullopt;
}

void collect_node_links(const Node& node, const url::Url* base, std::vector<DocumentLink>& links,
                        const yaml_parser::LineIndex& line_index) {
  if (const auto* mapping = node.get<Node::Mapping>()) {
    for (const auto& [key, value] : mapping->entries) {
      collect_node_links(key, base, links, line_index);
      collect_node_links(value, base, links, line_index);
    }
    return;
  }
  if (const auto* sequence = node.get<Node::Sequence>()) {
    for (const auto& item : sequence->items)
      collect_node_links(item, base, links, line_index);
    return;
  }
  const auto* scalar = node.get<Node::Scalar>();
  if (scalar == nullptr)
    return;
  if (scalar->tag().view() == kIncludeTag)
    include_link(*scalar, base, links);
  else
    scalar_links(*scalar, links, line_index);
}

} // namespace decorators::document_links
