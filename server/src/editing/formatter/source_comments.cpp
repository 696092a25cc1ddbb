#include "editing/formatter/source_comments.hpp"
#include "yaml_parser/ascii.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace editing::formatter {

using yaml_parser::ascii::is_blank;
using yaml_parser::ascii::is_blank_or_break;
using yaml_parser::ascii::is_break;

namespace {

using yaml_parser::Node;
using Range = std::pair<std::uint32_t, std::uint32_t>;

/// The byte ranges the comment scan must skip: scalars (a block scalar's content from the end of
/// its header line), aliases, anchors and tags. A plain scalar holds no "#" after white space,
/// but one may follow a byte-order mark that starts a continuation line, and that is content.
void collect_opaque(const Node& root, std::string_view text, std::vector<Range>& out) {
  std::vector<const Node*> stack{&root};
  auto add_meta = [&](const Node& n) {
    const auto* meta = n.meta();
    if (meta == nullptr)
      return;
    if (meta->anchor_loc)
      out.emplace_back(meta->anchor_loc->start, meta->anchor_loc->end);
    if (meta->tag_loc)
      out.emplace_back(meta->tag_loc->start, meta->tag_loc->end);
  };
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    add_meta(*n);
    if (const auto* s = n->get<Node::Scalar>()) {
      std::uint32_t start = s->loc.start;
      std::uint32_t end = s->loc.end;
      if (s->style.is_block()) {
        while (start < end && start < text.size() && !is_break(text[start]))
          ++start;
      } else {
        end = flow_scalar_end(text, *s);
      }
      if (start < end)
        out.emplace_back(start, end);
    } else if (const auto* a = n->get<Node::Alias>()) {
      out.emplace_back(a->loc.start, a->loc.end);
    } else if (const auto* m = n->get<Node::Mapping>()) {
      for (const auto& [k, v] : m->entries) {
        stack.push_back(&v);
        stack.push_back(&k);
      }
    } else if (const auto* q = n->get<Node::Sequence>()) {
      for (const auto& item : q->items)
        stack.push_back(&item);
    }
  }
}

} // namespace

std::uint32_t flow_scalar_end(std::string_view text, const yaml_parser::Node::Scalar& scalar) {
  const std::size_t start = std::min<std::size_t>(scalar.loc.start, text.size());
  const std::size_t end = std::min<std::size_t>(scalar.loc.end, text.size());
  if (start >= end || scalar.style.is_block())
    return scalar.loc.end;
  // Most scalars are short and on one line: one pass for both breaks, without a library call.
  bool one_line = true;
  for (std::size_t i = start; i < end && one_line; ++i)
    one_line = !is_break(text[i]);
  if (one_line)
    return scalar.loc.end;
  using Kind = yaml_parser::ScalarStyle::Kind;
  if (scalar.style.kind == Kind::DoubleQuoted || scalar.style.kind == Kind::SingleQuoted) {
    const char quote = scalar.style.kind == Kind::DoubleQuoted ? '"' : '\'';
    for (std::size_t i = start + 1; i < end; ++i) {
      if (quote == '"' && text[i] == '\\') {
        ++i;
      } else if (text[i] == quote) {
        if (quote == '\'' && i + 1 < end && text[i + 1] == '\'') {
          ++i;
          continue;
        }
        return static_cast<std::uint32_t>(i + 1);
      }
    }
    return scalar.loc.end;
  }
  // Plain: after its last character that is neither white space nor in a comment.
  std::size_t last = start;
  for (std::size_t i = start; i < end; ++i) {
    const char c = text[i];
    if (c == '#' && i > start && (is_blank_or_break(text[i - 1]))) {
      while (i + 1 < end && !is_break(text[i + 1]))
        ++i;
    } else if (!is_blank(c) && !is_break(c)) {
      last = i + 1;
    }
  }
  return static_cast<std::uint32_t>(last);
}

std::vector<SourceComment> scan_comments(std::string_view text,
                                         const std::vector<yaml_parser::Document>& documents) {
  std::vector<SourceComment> comments;
  // Most texts hold few "#" or none: the tree is walked only when there is one.
  if (std::memchr(text.data(), '#', text.size()) == nullptr)
    return comments;
  std::vector<Range> opaque;
  for (const auto& doc : documents)
    collect_opaque(doc.root, text, opaque);
  // Only ranges that hide a "#" matter to the scan.
  std::erase_if(opaque, [&](const Range& r) {
    return r.second <= r.first ||
           std::memchr(text.data() + r.first, '#',
                       std::min<std::size_t>(r.second, text.size()) -
                           std::min<std::size_t>(r.first, text.size())) == nullptr;
  });
  std::sort(opaque.begin(), opaque.end());
  std::size_t next_range = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const void* hit = std::memchr(text.data() + i, '#', text.size() - i);
    if (hit == nullptr)
      break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    while (next_range < opaque.size() && opaque[next_range].second <= at)
      ++next_range;
    if (next_range < opaque.size() && opaque[next_range].first <= at) {
      i = opaque[next_range].second;
      continue;
    }
    std::size_t line_start = at;
    while (line_start > 0 && !is_break(text[line_start - 1]))
      --line_start;
    // A byte-order mark that starts a line is not part of it (the loader skips one on the blank
    // and comment lines before a document): a "#" right after it starts that line.
    if (text.substr(line_start).starts_with(kByteOrderMark))
      line_start += kByteOrderMark.size();
    if (at > line_start && !is_blank(text[at - 1]) && !is_break(text[at - 1])) {
      i = at + 1;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && !is_break(text[end]))
      ++end;
    bool own_line = true;
    for (std::size_t k = line_start; k < at; ++k)
      own_line = own_line && is_blank(text[k]);
    std::size_t trimmed = end;
    while (trimmed > at && is_blank(text[trimmed - 1]))
      --trimmed;
    comments.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(trimmed),
                        static_cast<std::uint32_t>(at - line_start), own_line});
    i = end;
  }
  return comments;
}

std::vector<std::string_view> comment_multiset(std::string_view text,
                                               const std::vector<SourceComment>& comments) {
  std::vector<std::string_view> texts;
  texts.reserve(comments.size());
  for (const auto& c : comments)
    texts.push_back(text.substr(c.start, c.end - c.start));
  std::sort(texts.begin(), texts.end());
  return texts;
}

} // namespace editing::formatter
