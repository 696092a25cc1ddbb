// Tag resolution against the %TAG table of one document, the sorted listing of that table, and
// the percent decoding and URI checks that resolution needs.
#include "event_iter/directive_scope.hpp"

#include "chars/chars.hpp"

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"
#include <algorithm>
#include <string>

namespace yaml_parser {

namespace event_iter::directive_scope {

bool is_percent_escape(std::string_view text, std::size_t i) {
  return i + 2 < text.size() && text[i] == '%' && ascii::hex_digit_value(text[i + 1]) >= 0 &&
         ascii::hex_digit_value(text[i + 2]) >= 0;
}

void append_percent_decoded(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t pct = text.find('%', i);
    if (pct == std::string_view::npos)
      break;
    out.append(text.substr(i, pct - i));
    if (is_percent_escape(text, pct)) {
      // The escaped byte is read as a code point of its own, not as part of a UTF-8 sequence:
      // an escaped byte above 7F therefore yields a character outside the URI set.
      const auto byte = static_cast<char32_t>(ascii::hex_digit_value(text[pct + 1]) * 16 +
                                              ascii::hex_digit_value(text[pct + 2]));
      utf8::append(out, byte);
      i = pct + 3;
    } else {
      out.push_back('%');
      i = pct + 1;
    }
  }
  out.append(text.substr(i));
}

MaybeOwnedText percent_decode(std::string_view text) {
  if (text.find('%') == std::string_view::npos)
    return MaybeOwnedText::of_view(text);
  std::string out;
  out.reserve(text.size());
  append_percent_decoded(out, text);
  return MaybeOwnedText::owned(std::move(out));
}

std::optional<std::size_t> validate_resolved_tag(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%') {
      if (!is_percent_escape(text, i))
        return i;
      i += 3;
    } else if (chars::is_uri_char(text[i])) {
      ++i;
    } else {
      return i;
    }
  }
  return std::nullopt;
}

} // namespace event_iter::directive_scope

namespace {

namespace ds = event_iter::directive_scope;

ResolvedTag finish_resolution(std::string resolved, Pos at) {
  if (resolved.size() > ds::max_resolved_tag_bytes) {
    return Error{"resolved tag exceeds maximum length of " +
                     std::to_string(ds::max_resolved_tag_bytes) + " bytes",
                 at, ErrorKind::Syntax};
  }
  if (auto bad = ds::validate_resolved_tag(resolved)) {
    return Error{"resolved tag contains character not allowed in URI at byte offset " +
                     std::to_string(*bad),
                 at, ErrorKind::Syntax};
  }
  return MaybeOwnedText::owned(std::move(resolved));
}

ResolvedTag with_prefix(std::string_view prefix, std::string_view suffix, Pos at) {
  std::string resolved;
  resolved.reserve(prefix.size() + suffix.size());
  resolved.append(prefix);
  ds::append_percent_decoded(resolved, suffix);
  return finish_resolution(std::move(resolved), at);
}

} // namespace

ResolvedTag DirectiveScope::resolve_tag(std::string_view tag, Pos at) const {
  // The non-specific tag stays as it is (verbatim tags never come here).
  if (tag.empty() || tag[0] != '!' || tag.size() == 1)
    return MaybeOwnedText::of_view(tag);
  if (tag[1] == '!') {
    const auto it = tag_handles.find("!!");
    const std::string_view prefix =
        it != tag_handles.end() ? std::string_view(it->second) : ds::standard_tag_prefix;
    return with_prefix(prefix, tag.substr(2), at);
  }
  const std::size_t second = tag.find('!', 1);
  if (second != std::string_view::npos) {
    const std::string_view handle = tag.substr(0, second + 1);
    // Heterogeneous lookup needs C++20 transparent hashing; one short key copy is cheaper than
    // wiring that through the table type.
    const auto it = tag_handles.find(std::string(handle));
    if (it == tag_handles.end()) {
      return Error{"undefined tag handle: " + std::string(handle), at, ErrorKind::Syntax};
    }
    return with_prefix(it->second, tag.substr(second + 1), at);
  }
  const auto it = tag_handles.find("!");
  if (it == tag_handles.end())
    return MaybeOwnedText::of_view(tag); // a local tag stays as written
  return with_prefix(it->second, tag.substr(1), at);
}

std::vector<TagDirective> DirectiveScope::tag_directives() const {
  std::vector<TagDirective> out;
  out.reserve(tag_handles.size());
  for (const auto& [handle, prefix] : tag_handles)
    out.emplace_back(handle, prefix);
  std::sort(out.begin(), out.end(),
            [](const TagDirective& a, const TagDirective& b) { return a.first < b.first; });
  return out;
}

} // namespace yaml_parser
