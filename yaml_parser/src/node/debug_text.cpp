/*
 * Appends a readable one-line form of nodes, positions, styles and metadata to the caller's
 * string. The node overload of `append_debug_text` writes each kind's fields in a fixed order and
 * calls itself for mapping entries and sequence items, so the call depth follows the nesting of
 * the tree. Strings from the document pass through `append_debug_quoted`, which escapes them.
 * Optional parts appear as `None` or `Some(...)`.
 */
#include "yaml_parser/debug_text.hpp"

#include "node/unicode_tables.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace yaml_parser {
namespace node {

// `upper_bound` finds the first range that starts above `cp`, so only the range before it can
// contain `cp`. With ranges 10-20 and 30-40, 25 lands on the second, and the one before ends at
// 20: false. For 30 the search reaches the end, and the last range covers it: true. Below the
// first range there is nothing to step back to, hence the `begin` test.
bool is_debug_escaped(std::uint32_t cp) {
  const CodePointRange* begin = kNotPrintableRanges;
  const CodePointRange* end = kNotPrintableRanges + kNotPrintableRangeCount;
  const auto* it = std::upper_bound(
      begin, end, cp, [](std::uint32_t c, const CodePointRange& r) { return c < r.first; });
  return it != begin && cp <= (it - 1)->last;
}

} // namespace node

namespace {

using ascii::append_hex;

// Works for types that have an `append_debug_text` overload; strings take `append_optional_text`,
// which quotes them.
template <class T> void append_optional(std::string& out, const std::optional<T>& value) {
  if (!value) {
    out += "None";
    return;
  }
  out += "Some(";
  append_debug_text(out, *value);
  out += ')';
}

void append_optional_text(std::string& out, const std::optional<std::string>& text) {
  if (!text) {
    out += "None";
    return;
  }
  out += "Some(";
  append_debug_quoted(out, *text);
  out += ')';
}

void append_text_list(std::string& out, const List<Text>& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i != 0)
      out += ", ";
    append_debug_quoted(out, list[i]);
  }
  out += ']';
}

void append_tag(std::string& out, const TagView& tag) {
  if (!tag) {
    out += "None";
    return;
  }
  out += "Some(";
  append_debug_quoted(out, tag.view());
  out += ')';
}

// Begins with a comma, so it must follow another field. A missing comments object and an empty
// list or text both print `None`.
void append_comments(std::string& out, const NodeComments* comments) {
  out += ", leading_comments: ";
  if (comments != nullptr && !comments->leading.empty()) {
    out += "Some(";
    append_text_list(out, comments->leading);
    out += ')';
  } else {
    out += "None";
  }
  out += ", trailing_comment: ";
  if (comments != nullptr && !comments->trailing.empty()) {
    out += "Some(";
    append_debug_quoted(out, comments->trailing);
    out += ')';
  } else {
    out += "None";
  }
}

// Leaves the brace open: `append_meta` adds the comment fields before closing it, while the
// `NodeMeta` overload closes it at once.
void append_meta_fields(std::string& out, const NodeMeta& meta) {
  out += "NodeMeta { anchor: ";
  append_optional_text(out, meta.anchor);
  out += ", anchor_loc: ";
  append_optional(out, meta.anchor_loc);
  out += ", tag_loc: ";
  append_optional(out, meta.tag_loc);
}

// The extras and the comments of a node, in one notation: `None` when it has neither.
void append_meta(std::string& out, const NodeMeta* meta, const NodeComments* comments) {
  if (meta == nullptr && comments == nullptr) {
    out += "None";
    return;
  }
  out += "Some(";
  // With comments but no extras, a default `NodeMeta` fills the first fields. A sole trailing
  // comment `x` gives `Some(NodeMeta { anchor: None, anchor_loc: None, tag_loc: None,
  // leading_comments: None, trailing_comment: Some("x") })`.
  append_meta_fields(out, meta != nullptr ? *meta : NodeMeta());
  append_comments(out, comments);
  out += " })";
}

void append_number(std::string& out, std::uint64_t n) { out += std::to_string(n); }

} // namespace

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    switch (c) {
    case '"':
      out += "\\\"";
      ++i;
      continue;
    case '\\':
      out += "\\\\";
      ++i;
      continue;
    case '\0':
      out += "\\0";
      ++i;
      continue;
    case '\t':
      out += "\\t";
      ++i;
      continue;
    case '\n':
      out += "\\n";
      ++i;
      continue;
    case '\r':
      out += "\\r";
      ++i;
      continue;
    default:
      break;
    }
    const auto [cp, len] = utf8::decode_well_formed(text, i);
    if (len == 0) {
      // Not reachable from loaded trees (the parser accepts only UTF-8); keep the byte visible
      // rather than dropping it.
      out += "\\x{";
      // Where `char` is signed, a byte above 0x7F is negative; without the cast it would widen to
      // a far larger number.
      append_hex(out, static_cast<unsigned char>(c));
      out += '}';
      ++i;
      continue;
    }
    if (node::is_debug_escaped(cp)) {
      out += "\\u{";
      append_hex(out, cp);
      out += '}';
    } else {
      // Copies the source bytes unchanged: for a two-byte `é`, both bytes go out and `i` advances
      // by 2.
      out.append(text.substr(i, len));
    }
    i += len;
  }
  out += '"';
}

void append_debug_text(std::string& out, Span span) {
  out += "Span { start: ";
  append_number(out, span.start);
  out += ", end: ";
  append_number(out, span.end);
  out += " }";
}

void append_debug_text(std::string& out, const Pos& pos) {
  out += "Pos { byte_offset: ";
  append_number(out, pos.byte_offset);
  out += ", line: ";
  append_number(out, pos.line);
  out += ", column: ";
  append_number(out, pos.column);
  out += " }";
}

void append_debug_text(std::string& out, Chomp chomp) {
  switch (chomp) {
  case Chomp::Strip:
    out += "Strip";
    return;
  case Chomp::Clip:
    out += "Clip";
    return;
  case Chomp::Keep:
    out += "Keep";
    return;
  }
}

// Plain and quoted styles return from the switch. The two block styles break out of it instead, so
// that their chomping is added in parentheses, as in `Literal(Strip)`.
void append_debug_text(std::string& out, ScalarStyle style) {
  switch (style.kind) {
  case ScalarStyle::Plain:
    out += "Plain";
    return;
  case ScalarStyle::SingleQuoted:
    out += "SingleQuoted";
    return;
  case ScalarStyle::DoubleQuoted:
    out += "DoubleQuoted";
    return;
  case ScalarStyle::Literal:
    out += "Literal(";
    break;
  case ScalarStyle::Folded:
    out += "Folded(";
    break;
  }
  append_debug_text(out, style.chomp);
  out += ')';
}

void append_debug_text(std::string& out, CollectionStyle style) {
  out += style == CollectionStyle::Block ? "Block" : "Flow";
}

// Prints the extras alone, without the comment fields that a node's `meta` shows.
void append_debug_text(std::string& out, const NodeMeta& meta) {
  append_meta_fields(out, meta);
  out += " }";
}

void append_debug_text(std::string& out, const Node& node) {
  if (const auto* s = node.get<Node::Scalar>()) {
    out += "Scalar { value: ";
    append_debug_quoted(out, s->value);
    out += ", style: ";
    append_debug_text(out, s->style);
    out += ", tag: ";
    append_tag(out, s->tag());
    out += ", loc: ";
    append_debug_text(out, s->loc);
    out += ", meta: ";
    append_meta(out, s->meta(), s->comments());
    out += " }";
  } else if (const auto* m = node.get<Node::Mapping>()) {
    out += "Mapping { entries: [";
    // Entries keep their stored order and print as `(key, value)` pairs; equal keys are not
    // merged.
    for (std::size_t i = 0; i < m->entries.size(); ++i) {
      if (i != 0)
        out += ", ";
      out += '(';
      append_debug_text(out, m->entries[i].first);
      out += ", ";
      append_debug_text(out, m->entries[i].second);
      out += ')';
    }
    out += "], style: ";
    append_debug_text(out, m->style);
    out += ", tag: ";
    append_tag(out, m->tag());
    out += ", loc: ";
    append_debug_text(out, m->loc);
    out += ", meta: ";
    append_meta(out, m->meta(), m->comments());
    out += " }";
  } else if (const auto* q = node.get<Node::Sequence>()) {
    out += "Sequence { items: [";
    for (std::size_t i = 0; i < q->items.size(); ++i) {
      if (i != 0)
        out += ", ";
      append_debug_text(out, q->items[i]);
    }
    out += "], style: ";
    append_debug_text(out, q->style);
    out += ", tag: ";
    append_tag(out, q->tag());
    out += ", loc: ";
    append_debug_text(out, q->loc);
    out += ", meta: ";
    append_meta(out, q->meta(), q->comments());
    out += " }";
  } else if (const auto* a = node.get<Node::Alias>()) {
    out += "Alias { name: ";
    append_debug_quoted(out, a->name);
    out += ", loc: ";
    append_debug_text(out, a->loc);
    // An alias prints no tag or meta, so its comments appear as fields of the alias itself.
    append_comments(out, a->comments());
    out += " }";
  }
}

} // namespace yaml_parser
