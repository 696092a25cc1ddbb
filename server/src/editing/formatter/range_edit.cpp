#include "editing/formatter/range_edit.hpp"

#include "editing/formatter/check.hpp"
#include "editing/formatter/format_yaml.hpp"
#include "editing/formatter/render.hpp"
#include "editing/formatter/source_comments.hpp"

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/loader.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace editing::formatter {

using yaml_parser::ascii::is_blank;
using yaml_parser::ascii::is_blank_or_break;
using yaml_parser::ascii::is_break;

namespace {

using yaml_parser::Document;
using yaml_parser::is_block_collection;
using yaml_parser::LineIndex;
using yaml_parser::Node;

/// The offset after a flow collection's closing bracket, which its span may stop before. Only
/// asked for a flow collection in block context, where no other bracket can follow.
std::uint32_t flow_end(yaml_parser::Span loc, std::string_view text) {
  if (loc.end < text.size() && (text[loc.end] == ']' || text[loc.end] == '}'))
    return loc.end + 1;
  return loc.end;
}

/// The offset after a node's last byte of content: a block collection's span runs on over the
/// blank and comment lines after it, and a block scalar's over its trailing empty lines. 0 for
/// a node that shows nothing (an empty scalar without properties).
std::uint32_t content_end(const Node& n, std::string_view text) {
  std::uint32_t end = 0;
  if (const auto* m = n.meta()) {
    if (m->anchor_loc)
      end = std::max(end, m->anchor_loc->end);
    if (m->tag_loc)
      end = std::max(end, m->tag_loc->end);
  }
  if (const auto* s = n.get<Node::Scalar>()) {
    std::uint32_t e = std::min<std::uint32_t>(s->loc.end, static_cast<std::uint32_t>(text.size()));
    if (s->style.is_block())
      while (e > s->loc.start && is_blank_or_break(text[e - 1]))
        --e;
    if (e > s->loc.start)
      end = std::max(end, e);
  } else if (const auto* a = n.get<Node::Alias>()) {
    end = std::max(end, a->loc.end);
  } else if (const auto* m = n.get<Node::Mapping>()) {
    if (m->style == yaml_parser::CollectionStyle::Flow)
      end = std::max(end, flow_end(m->loc, text));
    else if (!m->entries.empty())
      end = std::max({end, content_end(m->entries.back().first, text),
                      content_end(m->entries.back().second, text)});
  } else if (const auto* q = n.get<Node::Sequence>()) {
    if (q->style == yaml_parser::CollectionStyle::Flow)
      end = std::max(end, flow_end(q->loc, text));
    else if (!q->items.empty())
      end = std::max(end, content_end(q->items.back(), text));
  }
  return end;
}

/// The source text and its lines, as the editor counts them.
struct Source {
  std::string_view text;
  const LineIndex& index;

  std::uint32_t line_of(std::uint32_t offset) const { return index.line_column(offset).first - 1; }
  std::uint32_t line_start(std::uint32_t line) const { return index.line_start(line); }
  std::uint32_t line_end(std::uint32_t line) const { return index.line_end(line); }
  std::uint32_t lines() const { return index.line_count(); }
  /// The text of 0-based `line` without its break.
  std::string_view line(std::uint32_t l) const {
    return text.substr(line_start(l), line_end(l) - line_start(l));
  }
  /// The offset after `line`'s break (the text's end for the last line).
  std::uint32_t after_line(std::uint32_t l) const {
    return l + 1 < lines() ? line_start(l + 1) : static_cast<std::uint32_t>(text.size());
  }
};

/// The bytes of one child of a block collection: a mapping entry from its key (with the key's
/// properties), a sequence item from its dash; to the end of its content.
struct Extent {
  std::uint32_t start = 0;
  std::uint32_t end = 0; ///< exclusive; always after `start`
};

/// The extents of a block collection's children; nothing when a sequence item's dash is not
/// where the collection's column says (then no run of its items can be written alone).
std::optional<std::vector<Extent>> child_extents(const Node& collection, const Source& src) {
  std::vector<Extent> out;
  if (const auto* m = collection.get<Node::Mapping>()) {
    out.reserve(m->entries.size());
    const std::uint32_t column = m->loc.start - src.line_start(src.line_of(m->loc.start));
    std::uint32_t previous_end = m->loc.start;
    for (const auto& [key, value] : m->entries) {
      std::uint32_t start = key.start_with_properties();
      // A key that shows nothing has its place where the next token stands, which may be the
      // next entry's "?": the entry starts at its own "?", at the mapping's column on a line
      // between the previous entry and that place.
      if (content_end(key, src.text) == 0) {
        for (std::uint32_t line = src.line_of(start) + 1; line-- > src.line_of(previous_end);) {
          const std::uint32_t at = src.line_start(line) + column;
          if (at >= previous_end && at < start && at < src.line_end(line) && src.text[at] == '?') {
            start = at;
            break;
          }
        }
      }
      const std::uint32_t end =
          std::max({content_end(key, src.text), content_end(value, src.text), start + 1});
      out.push_back({start, end});
      previous_end = end;
    }
    return out;
  }
  const auto& q = *collection.get<Node::Sequence>();
  const std::uint32_t first_dash = q.loc.start;
  if (first_dash >= src.text.size() || src.text[first_dash] != '-')
    return std::nullopt;
  const std::uint32_t column = first_dash - src.line_start(src.line_of(first_dash));
  std::uint32_t previous_line = src.line_of(first_dash);
  out.reserve(q.items.size());
  for (std::size_t k = 0; k < q.items.size(); ++k) {
    const Node& item = q.items[k];
    std::uint32_t dash = first_dash;
    if (k > 0) {
      // The item's dash stands at the collection's column on the item's first line or on one
      // above it (the item may start on a later line), below the previous item's dash.
      const std::uint32_t item_end = content_end(item, src.text);
      std::uint32_t line =
          src.line_of(item_end > 0 ? item.start_with_properties() : item.loc().start);
      bool found = false;
      for (; line > previous_line; --line) {
        const std::uint32_t at = src.line_start(line) + column;
        if (at < src.line_end(line) && src.text[at] == '-') {
          dash = at;
          found = true;
          break;
        }
      }
      if (!found)
        return std::nullopt;
    }
    previous_line = src.line_of(dash);
    const std::uint32_t end = std::max(content_end(item, src.text), dash + 1);
    out.push_back({dash, end});
  }
  return out;
}

/// A run of whole lines that may be written anew: children [first, last] of a block
/// collection, or a document's root that is no block collection.
struct Unit {
  const Node* node = nullptr;
  std::size_t first = 0;
  std::size_t last = 0;
  bool whole_node = false; ///< the node itself (with its properties), not a run of children
  Extent extent;
};

/// The units around lines [first, last] of one document's root, innermost last.
std::vector<Unit> units_around(const Node& root, const Source& src, std::uint32_t first,
                               std::uint32_t last) {
  std::vector<Unit> units;
  if (!is_block_collection(root)) {
    const std::uint32_t end = content_end(root, src.text);
    if (end > root.start_with_properties())
      units.push_back({&root, 0, 0, true, {root.start_with_properties(), end}});
    return units;
  }
  const Node* node = &root;
  while (node != nullptr && is_block_collection(*node)) {
    const auto extents = child_extents(*node, src);
    if (!extents)
      break;
    const std::size_t n = extents->size();
    std::size_t i = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (src.line_of((*extents)[k].start) <= first)
        i = k;
    std::size_t j = n - 1;
    for (std::size_t k = n; k-- > 0;)
      if (src.line_of((*extents)[k].end - 1) >= last)
        j = k;
    j = std::max(i, j);
    units.push_back({node, i, j, false, {(*extents)[i].start, (*extents)[j].end}});
    if (i != j)
      break;
    // One child holds the whole range: go into it when its own children hold it.
    const Node* child = nullptr;
    if (const auto* m = node->get<Node::Mapping>())
      child = &m->entries[i].second;
    else
      child = &node->get<Node::Sequence>()->items[i];
    if (!is_block_collection(*child))
      break;
    const std::uint32_t child_first = src.line_of(child->loc().start);
    const std::uint32_t child_end = content_end(*child, src.text);
    if (child_end == 0 || first < child_first || src.line_of(child_end - 1) < last)
      break;
    node = child;
  }
  return units;
}

/// The node that a unit lays out: the node itself, or a copy of the collection that holds only
/// the unit's children (without the collection's properties, which stand outside the run).
Node unit_node(const Unit& unit) {
  if (unit.whole_node)
    return *unit.node;
  if (const auto* m = unit.node->get<Node::Mapping>()) {
    Node::Mapping part;
    part.loc = {unit.extent.start, unit.extent.end};
    for (std::size_t k = unit.first; k <= unit.last; ++k)
      part.entries.push_back(m->entries[k]);
    return Node(std::move(part));
  }
  const auto& q = *unit.node->get<Node::Sequence>();
  Node::Sequence part;
  part.loc = {unit.extent.start, unit.extent.end};
  for (std::size_t k = unit.first; k <= unit.last; ++k)
    part.items.push_back(q.items[k]);
  return Node(std::move(part));
}

/// The line break the text uses (at its first break), "\n" for a text without one.
std::string_view break_of(std::string_view text) {
  const std::size_t i = text.find_first_of("\r\n");
  if (i == std::string_view::npos || text[i] == '\n')
    return "\n";
  return (i + 1 < text.size() && text[i + 1] == '\n') ? "\r\n" : "\r";
}

/// The edit replacing lines [first, last] of the source by `lines` (each without its break),
/// reduced to the lines that differ; nothing when none does.
std::optional<LineEdit> reduced_edit(const Source& src, std::uint32_t first, std::uint32_t last,
                                     const std::vector<std::string_view>& lines,
                                     std::string_view brk) {
  std::size_t begin = 0;
  std::size_t end = lines.size();
  std::uint32_t a = first;
  std::uint32_t b = last + 1; // exclusive
  while (a < b && begin < end && src.line(a) == lines[begin]) {
    ++a;
    ++begin;
  }
  while (a < b && begin < end && src.line(b - 1) == lines[end - 1]) {
    --b;
    --end;
  }
  if (a == b && begin == end)
    return std::nullopt;
  if (a == b && b == src.lines()) {
    // Lines added after the text's last line: that line is replaced too, so that the break
    // it lacks comes before them.
    --a;
    --begin;
  }
  LineEdit edit;
  edit.start_line = a;
  edit.end_line = b;
  // The text's last line keeps its lack of a final break.
  const bool last_has_break = a == b || src.line_end(b - 1) < src.text.size();
  for (std::size_t k = begin; k < end; ++k) {
    edit.new_text.append(lines[k]);
    if (k + 1 < end || last_has_break)
      edit.new_text.append(brk);
  }
  return edit;
}

/// The text with `edit` applied.
std::string applied(const Source& src, const LineEdit& edit) {
  const std::uint32_t from = src.line_start(edit.start_line);
  const std::uint32_t to =
      edit.end_line > edit.start_line ? src.after_line(edit.end_line - 1) : from;
  std::string out;
  out.reserve(src.text.size() - (to - from) + edit.new_text.size());
  out.append(src.text.substr(0, from));
  out.append(edit.new_text);
  out.append(src.text.substr(to));
  return out;
}

/// The lines of `printed` ("\n" breaks, no break at its end) shifted right by `column`; empty
/// lines stay empty.
std::vector<std::string> shifted_lines(std::string_view printed, std::uint32_t column) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= printed.size()) {
    std::size_t nl = printed.find('\n', start);
    if (nl == std::string_view::npos)
      nl = printed.size();
    const std::string_view line = printed.substr(start, nl - start);
    std::string shifted;
    if (!line.empty()) {
      shifted.assign(column, ' ');
      shifted.append(line);
    }
    out.push_back(std::move(shifted));
    start = nl + 1;
  }
  return out;
}

class RangeFormatter {
public:
  RangeFormatter(std::string_view text, const std::vector<Document>& documents,
                 const YamlFormatOptions& options)
      : src_{text, documents.front().line_index()}, documents_(documents), options_(options) {
    layout_ = options;
    layout_.line_ending = LineEnding::Lf;
    layout_.insert_final_newline = true;
    layout_.remove_duplicate_keys = false;
    brk_ = break_of(text);
  }

  std::optional<LineEdit> run(std::uint32_t first, std::uint32_t last) {
    if (first >= src_.lines())
      return std::nullopt;
    last = std::min(last, src_.lines() - 1);
    if (first > last)
      return std::nullopt;
    // A text that common readers read otherwise than this loader is left as it is.
    if (!text_read_alike(src_.text, documents_))
      return std::nullopt;
    // The document whose root holds the range; the range's lines outside every root (markers,
    // directives, comments around documents) have nothing to format.
    const Document* holder = nullptr;
    std::size_t touched = 0;
    std::uint32_t root_first = 0;
    std::uint32_t root_last = 0;
    for (const auto& d : documents_) {
      const std::uint32_t end = content_end(d.root, src_.text);
      if (end == 0)
        continue;
      const std::uint32_t r0 = src_.line_of(d.root.start_with_properties());
      const std::uint32_t r1 = src_.line_of(end - 1);
      if (r1 < first || r0 > last)
        continue;
      if (touched++ == 0) {
        holder = &d;
        root_first = r0;
      }
      root_last = r1;
    }
    if (touched == 0)
      return std::nullopt;
    if (touched > 1)
      return across_documents(root_first, root_last);
    first = std::max(first, root_first);
    last = std::min(last, root_last);
    const auto units = units_around(holder->root, src_, first, last);
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
      auto result = try_unit(*holder, *it);
      if (result.formatted)
        return std::nullopt;
      if (result.edit)
        return result.edit;
    }
    return std::nullopt;
  }

private:
  struct Attempt {
    bool formatted = false; ///< the unit's lines are formatted already
    std::optional<LineEdit> edit;
  };

  Attempt try_unit(const Document& doc, const Unit& unit) {
    const std::uint32_t l0 = src_.line_of(unit.extent.start);
    const std::uint32_t l1 = src_.line_of(unit.extent.end - 1);
    // The unit must begin its first line and end its last (but for a comment).
    const std::uint32_t ls = src_.line_start(l0);
    for (std::uint32_t k = ls; k < unit.extent.start; ++k)
      if (src_.text[k] != ' ')
        return {};
    const std::uint32_t le = src_.line_end(l1);
    std::uint32_t k = unit.extent.end;
    while (k < le && is_blank(src_.text[k]))
      ++k;
    if (k < le && src_.text[k] != '#')
      return {};
    const std::uint32_t column = unit.extent.start - ls;

    std::vector<Document> part(1);
    part[0].root = unit_node(unit);
    part[0].shared_line_index = doc.shared_line_index;
    // The unit's comments: found with the unit's own nodes (whose scalars hide every "#" that
    // is not a comment) and kept when they stand on its lines.
    auto comments = scan_comments(src_.text.substr(0, le), part);
    std::erase_if(comments, [&](const SourceComment& c) { return c.start < ls; });
    std::string printed = render_documents(src_.text, part, comments, layout_);
    if (std::string_view(printed).starts_with(kByteOrderMark))
      printed.erase(0, kByteOrderMark.size());
    while (!printed.empty() && printed.back() == '\n')
      printed.pop_back();
    const auto owned = shifted_lines(printed, column);
    const std::vector<std::string_view> lines(owned.begin(), owned.end());
    auto edit = reduced_edit(src_, l0, l1, lines, brk_);
    if (!edit)
      return {true, std::nullopt};
    if (tab_led_after(edit->end_line) || !keeps_everything(doc, *edit))
      return {};
    return {false, std::move(edit)};
  }

  /// A range over several documents: the whole text formatted, answered when what changes lies
  /// within the documents the range touches.
  std::optional<LineEdit> across_documents(std::uint32_t root_first, std::uint32_t root_last) {
    YamlFormatOptions whole = options_;
    whole.remove_duplicate_keys = false;
    whole.line_ending = brk_ == "\r\n" ? LineEnding::CrLf
                        : brk_ == "\r" ? LineEnding::Cr
                                       : LineEnding::Lf;
    const std::string formatted = format_yaml(src_.text, documents_, whole);
    if (formatted == src_.text)
      return std::nullopt;
    const LineIndex out_index(formatted);
    std::vector<std::string_view> lines;
    lines.reserve(out_index.line_count());
    for (std::uint32_t l = 0; l < out_index.line_count(); ++l)
      lines.push_back(std::string_view(formatted).substr(
          out_index.line_start(l), out_index.line_end(l) - out_index.line_start(l)));
    auto edit = reduced_edit(src_, 0, src_.lines() - 1, lines, brk_);
    if (!edit || edit->start_line < root_first || edit->end_line > root_last + 1)
      return std::nullopt;
    // The whole formatted text was checked; the reduced edit must give that text back.
    if (applied(src_, *edit) != formatted || tab_led_after(edit->end_line))
      return std::nullopt;
    return edit;
  }

  /// Whether a tab stands in the leading blanks of the lines from `line` on, up to the first
  /// that holds more than blanks. libyaml takes such a tab as part of a plain scalar that ran
  /// on into these lines, and refuses it where a token ended before them: the edit could end
  /// that scalar on an earlier line.
  bool tab_led_after(std::uint32_t line) const {
    for (; line < src_.lines(); ++line) {
      const std::string_view text = src_.line(line);
      const std::size_t first = text.find_first_not_of(" \t");
      if (text.substr(0, first).find('\t') != std::string_view::npos)
        return true;
      if (first != std::string_view::npos && text[first] != '\r')
        return false;
    }
    return false;
  }

  /// Whether the text with `edit` (inside `doc`'s root) applied keeps the data and comments.
  /// Only the lines of that document are loaded again: the edit stays inside its root, and
  /// nothing of one document (anchors, directives, an open scalar or collection) reaches into
  /// the next, whose "---" or "%" line stays where it is.
  bool keeps_everything(const Document& doc, const LineEdit& edit) {
    const std::size_t d = static_cast<std::size_t>(&doc - documents_.data());
    std::uint32_t from = 0; // the region's first line
    if (d > 0) {
      const std::uint32_t previous_end = content_end(documents_[d - 1].root, src_.text);
      from = previous_end > 0 ? src_.line_of(previous_end - 1) + 1 : 0;
    }
    std::uint32_t to = src_.lines(); // exclusive
    if (d + 1 < documents_.size()) {
      std::uint32_t line = src_.line_of(content_end(doc.root, src_.text) - 1) + 1;
      while (line < src_.lines() && !starts_next_document(src_.line(line)))
        ++line;
      to = line;
    }
    if (edit.start_line < from || edit.end_line > to)
      return false;
    const std::uint32_t begin = src_.line_start(from);
    const std::uint32_t end =
        to < src_.lines() ? src_.line_start(to) : static_cast<std::uint32_t>(src_.text.size());
    // A text of one document is checked against its stored tree; otherwise that document is
    // copied alone.
    std::vector<Document> alone;
    if (documents_.size() > 1)
      alone.push_back(doc);
    const std::vector<Document>& expected = documents_.size() > 1 ? alone : documents_;
    // The region's comments, found with its own document's nodes.
    auto comments = scan_comments(src_.text.substr(0, end), expected);
    std::erase_if(comments, [&](const SourceComment& c) { return c.start < begin; });
    const std::uint32_t cut_from = src_.line_start(edit.start_line);
    const std::uint32_t cut_to =
        edit.end_line > edit.start_line ? src_.after_line(edit.end_line - 1) : cut_from;
    std::string candidate;
    candidate.reserve(end - begin + edit.new_text.size());
    candidate.append(src_.text.substr(begin, cut_from - begin));
    candidate.append(edit.new_text);
    candidate.append(src_.text.substr(cut_to, end - cut_to));
    return check_candidate(CheckedOriginal{src_.text, expected, comments,
                                           /*read_alike=*/true} /* gated on entry */,
                           candidate, options_, Stability::NotRequired) == CheckFailure::None;
  }

  /// A line that belongs to the next document: its marker or a directive.
  static bool starts_next_document(std::string_view line) {
    if (line.starts_with("%"))
      return true;
    if (!line.starts_with("---") && !line.starts_with("..."))
      return false;
    return line.size() == 3 || is_blank(line[3]);
  }

  Source src_;
  const std::vector<Document>& documents_;
  const YamlFormatOptions& options_;
  YamlFormatOptions layout_;
  std::string_view brk_;
};

} // namespace

std::optional<LineEdit> format_range(std::string_view text, const YamlFormatOptions& options,
                                     std::uint32_t first_line, std::uint32_t last_line) {
  auto loaded = yaml_parser::loader::load(text);
  if (!loaded)
    return std::nullopt;
  return format_range(text, *loaded, options, first_line, last_line);
}

std::optional<LineEdit> format_range(std::string_view text,
                                     const std::vector<yaml_parser::Document>& documents,
                                     const YamlFormatOptions& options, std::uint32_t first_line,
                                     std::uint32_t last_line) {
  if (documents.empty())
    return std::nullopt;
  return RangeFormatter(text, documents, options).run(first_line, last_line);
}

std::optional<SpanEdit> format_range(std::string_view text,
                                     const std::vector<yaml_parser::Document>& documents,
                                     const YamlFormatOptions& options, yaml_parser::Span range) {
  if (documents.empty())
    return std::nullopt;
  const LineIndex& index = documents.front().line_index();
  const auto line_of = [&](std::uint32_t offset) { return index.line_column(offset).first - 1; };
  auto edit = format_range(text, documents, options, line_of(range.start), line_of(range.end));
  if (!edit)
    return std::nullopt;
  const auto size = static_cast<std::uint32_t>(text.size());
  const auto start_of = [&](std::uint32_t line) {
    return line < index.line_count() ? index.line_start(line) : size;
  };
  return SpanEdit{{start_of(edit->start_line), start_of(edit->end_line)},
                  std::move(edit->new_text)};
}

} // namespace editing::formatter
