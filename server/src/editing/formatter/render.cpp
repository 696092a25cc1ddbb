#include "editing/formatter/render.hpp"

#include "editing/formatter/scalar_render.hpp"

#include "pretty_printer/ir.hpp"
#include "pretty_printer/printer.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/schema.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <type_traits>

namespace editing::formatter {

using yaml_parser::ascii::is_blank;
using yaml_parser::ascii::is_blank_or_break;
using yaml_parser::ascii::is_break;

namespace {

using pretty_printer::Doc;
using scalar_render::Place;
using yaml_parser::Node;

constexpr std::uint32_t kUnknown = std::numeric_limits<std::uint32_t>::max();

/// Marks a line that must come out empty: the printer writes indentation after every line
/// break, and the lines holding only this mark lose it again after printing. A control
/// character never appears in printed YAML (values holding one are written with escapes).
constexpr char kBlankMark = '\x01';

/// The doc builders over one arena: every node of a request's docs is taken from it and it is
/// cleared after each document is printed, so the memory is reused document after document.
class Docs {
protected:
  pretty_printer::DocArena arena_;

  /// A text holding a copy of `s` (a view into the source or a literal needs no copy: `view`).
  Doc text(std::string_view s) { return arena_.text(s); }
  Doc view(std::string_view s) { return arena_.view(s); }
  static Doc hard_line() { return pretty_printer::DocArena::hard_line(); }

  /// Appends `d` to `parts` flattened: nested concatenations are spliced in, empty texts dropped
  /// and neighbouring texts merged, so a line like "key: value" is one text node (fewer nodes to
  /// print and measure).
  void append_flat(std::vector<Doc>& parts, Doc d) {
    if (d.kind() == Doc::Kind::Concat) {
      for (Doc p : d.parts())
        append_flat(parts, p);
      return;
    }
    if (d.kind() == Doc::Kind::Text) {
      const std::string_view t = d.text();
      if (t.empty())
        return;
      if (!parts.empty() && mergeable(parts.back(), t)) {
        parts.back() = arena_.append_text(parts.back(), t);
        return;
      }
    }
    parts.push_back(d);
  }
  static bool mergeable(Doc back, std::string_view t) {
    return back.kind() == Doc::Kind::Text && !back.text().empty() &&
           back.text().back() != kBlankMark && t.front() != kBlankMark;
  }

  Doc concat(const std::vector<Doc>& docs) {
    scratch_.clear();
    for (Doc d : docs)
      append_flat(scratch_, d);
    return scratch_.size() == 1 ? scratch_[0] : arena_.concat(scratch_);
  }

  /// The given docs in order, flattened as `append_flat` does (most lines of a block collection
  /// merge into one text).
  template <class... D> Doc cat(D... docs) {
    static_assert((std::is_same_v<D, Doc> && ...));
    if constexpr (sizeof...(docs) == 0) {
      return Doc();
    } else {
      const Doc all[] = {docs...};
      scratch_.clear();
      for (Doc d : all)
        append_flat(scratch_, d);
      return scratch_.size() == 1 ? scratch_[0] : arena_.concat(scratch_);
    }
  }

  /// An empty part list that keeps the memory of an earlier one; `finish` gives it back.
  std::vector<Doc> part_list() {
    if (pool_.empty())
      return {};
    std::vector<Doc> parts = std::move(pool_.back());
    pool_.pop_back();
    parts.clear();
    return parts;
  }
  /// The parts of a `part_list` as one doc; the list goes back to the pool.
  Doc finish(std::vector<Doc>&& parts) {
    const Doc out = concat(parts);
    pool_.push_back(std::move(parts));
    return out;
  }

private:
  /// The parts being flattened, reused by every `cat` and `concat` (neither calls the other).
  std::vector<Doc> scratch_;
  /// Part lists of collections already laid out, for the next ones (nesting takes one each).
  std::vector<std::vector<Doc>> pool_;
};

std::string spaces(std::size_t n) { return std::string(n, ' '); }

class Builder : private Docs {
public:
  /// `src` is the text the nodes were loaded from. An empty text lays a node out on its own:
  /// no comments, no blank lines, written tags in their resolved form; `detached` says the
  /// result loses its final line breaks.
  Builder(std::string_view src, const std::vector<SourceComment>& comments,
          const YamlFormatOptions& options, bool detached = false)
      : src_(src), comments_(comments), options_(options), width_(effective_indent(options)),
        detached_(detached) {
    // A byte-order mark belongs to no line: the first line starts after it.
    const std::size_t first = src.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    line_starts_.reserve(src.size() / 24 + 1);
    line_starts_.push_back(static_cast<std::uint32_t>(first));
    if (first >= src.size())
      return;
    if (src.find('\r', first) == std::string_view::npos) {
      // Line feeds alone (the common case): found by the library's scan.
      const char* at = src.data() + first;
      const char* end = src.data() + src.size();
      while (const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        at = static_cast<const char*>(nl) + 1;
        line_starts_.push_back(static_cast<std::uint32_t>(at - src.data()));
      }
      return;
    }
    for (std::size_t i = first; i < src.size(); ++i) {
      if (src[i] == '\r' && i + 1 < src.size() && src[i + 1] == '\n')
        continue;
      if (is_break(src[i]))
        line_starts_.push_back(static_cast<std::uint32_t>(i + 1));
    }
  }

  /// Prints the whole stream into `out`, one document at a time: each document's `Doc` stays
  /// small enough for the cache, and its arena is cleared for the next one. `flush` is called
  /// after each document (and after the comments at the end) with `out` holding what was
  /// printed since the last call; it empties `out` and answers whether to go on.
  template <class Flush>
  void stream(const std::vector<yaml_parser::Document>& docs,
              const pretty_printer::PrinterOptions& printer, std::string& out, Flush&& flush);

  /// A node at level 0, as a document's root is written (without a final line break).
  Doc top_level(const Node& n) {
    std::vector<Doc> parts;
    top_level(n, static_cast<std::uint32_t>(src_.size()), parts);
    return concat(std::move(parts));
  }

private:
  // --- source geometry -------------------------------------------------------------------
  std::size_t line_of(std::uint32_t offset) const {
    // The layout walks the source forward: the line of the last lookup or one of the next few
    // is nearly always the answer, without a search over every line.
    std::size_t h = line_hint_;
    if (line_starts_[h] <= offset) {
      for (int k = 0; k < 4; ++k, ++h) {
        if (h + 1 == line_starts_.size() || line_starts_[h + 1] > offset) {
          line_hint_ = h;
          return h;
        }
      }
    }
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    h = after == line_starts_.begin() ? 0
                                      : static_cast<std::size_t>(after - line_starts_.begin()) - 1;
    line_hint_ = h;
    return h;
  }
  std::uint32_t column_of(std::uint32_t offset) const {
    const std::uint32_t start = line_starts_[line_of(offset)];
    return offset > start ? offset - start : 0;
  }
  bool line_is_marker(std::size_t ls, std::string_view marker) const {
    return is_marker_line(src_, ls, marker);
  }
  /// A whitespace-only line lies wholly between offsets a and b.
  bool blank_between(std::uint32_t a, std::uint32_t b) const {
    if (a >= b || b == kUnknown || b > src_.size())
      return false;
    std::size_t i = a;
    while (i < b && !is_break(src_[i]))
      ++i;
    while (i < b) {
      if (src_[i] == '\r' && i + 1 < src_.size() && src_[i + 1] == '\n')
        i += 2;
      else
        ++i;
      std::size_t j = i;
      while (j < src_.size() && is_blank(src_[j]))
        ++j;
      if (j >= b || j >= src_.size())
        return false;
      if (is_break(src_[j]))
        return true;
      while (j < b && !is_break(src_[j]))
        ++j;
      i = j;
    }
    return false;
  }

  /// Where the first child of a non-empty collection begins (its key or its dash).
  std::uint32_t first_child_start(const Node& n) const {
    if (const auto* m = n.get<Node::Mapping>()) {
      const std::uint32_t k = start_of(m->entries[0].first);
      const std::uint32_t v = k != kUnknown ? k : start_of(m->entries[0].second);
      // An empty first entry: the mapping starts at its first indicator.
      return v != kUnknown ? v : std::max(m->loc.start, props_end(n));
    }
    const auto& q = *n.get<Node::Sequence>();
    return std::max(q.loc.start, props_end(n));
  }
  /// Where a node begins in the source, its properties included; unknown for an empty scalar
  /// without properties (the loader places those at the next token).
  std::uint32_t start_of(const Node& n) const {
    const std::uint32_t s = n.start_with_properties();
    if (prints_nothing(n))
      return kUnknown;
    if (const auto* sc = n.get<Node::Scalar>();
        sc && sc->value.view().empty() && sc->style.kind == yaml_parser::ScalarStyle::Plain)
      return props_end(n);
    return s;
  }
  std::uint32_t props_end(const Node& n) const {
    std::uint32_t e = 0;
    if (const auto* m = n.meta()) {
      if (m->anchor_loc)
        e = std::max(e, m->anchor_loc->end);
      if (m->tag_loc)
        e = std::max(e, m->tag_loc->end);
    }
    return e;
  }
  /// The offset just after a flow collection's closing bracket.
  std::uint32_t flow_close(const Node& n) const {
    // A single pair in a flow sequence ("[a: b]") is a mapping without braces: it ends with its
    // entry, and a search for its "}" would run on past comments that follow it.
    if (const auto* m = n.get<Node::Mapping>(); m != nullptr && m->entries.size() == 1 &&
                                                n.loc().start < src_.size() &&
                                                src_[n.loc().start] != '{') {
      const auto& [key, value] = m->entries[0];
      return std::max({end_of(key), end_of(value), n.loc().start});
    }
    std::size_t i = n.loc().end;
    const char close = n.is<Node::Mapping>() ? '}' : ']';
    while (i < src_.size() && src_[i] != close) {
      if (src_[i] == '#') {
        while (i < src_.size() && !is_break(src_[i]))
          ++i;
        continue;
      }
      ++i;
    }
    return static_cast<std::uint32_t>(std::min(i + 1, src_.size()));
  }
  /// Where a node ends: after its last content (a block collection's last child, a flow
  /// collection's bracket, a block scalar's last non-blank line).
  std::uint32_t end_of(const Node& n) const {
    if (const auto* s = n.get<Node::Scalar>()) {
      if (s->value.view().empty() && s->style.kind == yaml_parser::ScalarStyle::Plain)
        return props_end(n);
      std::uint32_t e = s->loc.end;
      if (!s->style.is_block())
        return flow_scalar_end(src_, *s);
      // A block scalar ends after its last non-blank line, unless that line is a content line
      // of white space (then its span's end is the only safe end).
      const std::string_view v = s->value.view();
      std::size_t ve = v.size();
      while (ve > 0 && v[ve - 1] == '\n')
        --ve;
      const std::size_t last_line = v.rfind('\n', ve == 0 ? 0 : ve - 1);
      const std::string_view tail =
          v.substr(last_line == std::string_view::npos || ve == 0 ? 0 : last_line + 1,
                   ve - (last_line == std::string_view::npos || ve == 0 ? 0 : last_line + 1));
      const bool blank_tail =
          !tail.empty() && tail.find_first_not_of(" \t") == std::string_view::npos;
      if (s->style.is_block() && s->style.chomp != yaml_parser::Chomp::Keep && !blank_tail &&
          e <= src_.size()) {
        while (e > s->loc.start && (is_blank_or_break(src_[e - 1])))
          --e;
      }
      return e;
    }
    if (const auto* a = n.get<Node::Alias>())
      return a->loc.end;
    if (flow_layout_in_source(n))
      return flow_close(n);
    // A block collection's children follow each other in the source: the last child that
    // ends anywhere ends last (walking every child would make this a walk of the subtree).
    const std::uint32_t e = props_end(n);
    if (const auto* m = n.get<Node::Mapping>()) {
      for (std::size_t i = m->entries.size(); i-- > 0;) {
        const std::uint32_t c = std::max(end_of(m->entries[i].first), end_of(m->entries[i].second));
        if (c != 0 && c != kUnknown)
          return std::max(e, c);
      }
    } else if (const auto* q = n.get<Node::Sequence>()) {
      for (std::size_t i = q->items.size(); i-- > 0;) {
        const std::uint32_t c = end_of(q->items[i]);
        if (c != 0 && c != kUnknown)
          return std::max(e, c);
      }
    }
    return e;
  }
  bool flow_layout_in_source(const Node& n) const {
    if (const auto* m = n.get<Node::Mapping>())
      return m->style == yaml_parser::CollectionStyle::Flow;
    if (const auto* q = n.get<Node::Sequence>())
      return q->style == yaml_parser::CollectionStyle::Flow;
    return false;
  }

  // --- what a node is ----------------------------------------------------------------------
  bool is_collection(const Node& n) const {
    return n.is<Node::Mapping>() || n.is<Node::Sequence>();
  }
  bool collection_empty(const Node& n) const {
    if (const auto* m = n.get<Node::Mapping>())
      return m->entries.empty();
    if (const auto* q = n.get<Node::Sequence>())
      return q->items.empty();
    return false;
  }
  bool flow_layout(const Node& n) const {
    return flow_layout_in_source(n) &&
           (!options_.enforce_block_style || scalar_render::holds_flow_only_plain(n));
  }

  /// A non-empty collection written in block layout (it takes lines of its own).
  bool nested_block(const Node& n) const {
    return is_collection(n) && !collection_empty(n) && !flow_layout(n);
  }
  bool is_block_scalar(const Node& n) const {
    const auto* s = n.get<Node::Scalar>();
    if (s == nullptr || !s->style.is_block())
      return false;
    // A node laid out alone ends without its final line breaks; a value that only keep
    // chomping holds is written double-quoted there, where no line break can be lost.
    if (detached_) {
      const std::string_view v = s->value.view();
      const bool keeps = v.ends_with("\n\n") ||
                         (!v.empty() && v.find_first_not_of('\n') == std::string_view::npos);
      return !keeps;
    }
    return true;
  }
  /// A block scalar whose first non-empty line starts with white space: its header needs an
  /// indentation indicator.
  static bool needs_indicator(const Node& n) {
    const std::string_view v = n.get<Node::Scalar>()->value.view();
    const std::size_t first = v.find_first_not_of('\n');
    return first != std::string_view::npos && is_blank(v[first]);
  }
  /// The tag as the source wrote it (so %TAG handles, "!" and "!!" forms read back alike).
  std::string_view written_tag(const Node& n) const {
    const auto* m = n.meta();
    if (m == nullptr || !m->tag_loc)
      return {};
    if (m->tag_loc->end > src_.size() || m->tag_loc->start > m->tag_loc->end)
      return detached_tag(n);
    return src_.substr(m->tag_loc->start, m->tag_loc->end - m->tag_loc->start);
  }
  /// Whether `suffix` reads back as itself after "!!" or "!": a shorthand's suffix is
  /// URI-decoded ("%41" is "A") and may hold no "!" or flow indicator, so only characters that
  /// mean themselves qualify. Any other tag is written verbatim, where nothing is decoded.
  static bool shorthand_suffix(std::string_view suffix) {
    if (suffix.empty())
      return false;
    return std::all_of(suffix.begin(), suffix.end(), [](char c) {
      return yaml_parser::ascii::is_alnum(c) ||
             std::string_view("-#;/?:@&=+$_.~*'()").find(c) != std::string_view::npos;
    });
  }
  /// A written tag without its source: the resolved tag in a form that needs no directive
  /// ("!!str" for the core tags, a local "!x" as it is, any other as a verbatim "!<...>").
  std::string_view detached_tag(const Node& n) const {
    const std::string_view tag = n.tag().view();
    constexpr std::string_view core = "tag:yaml.org,2002:";
    std::string& out = tag_scratch_.emplace_back();
    if (tag.empty()) {
      out = "!";
    } else if (tag.starts_with(core) && shorthand_suffix(tag.substr(core.size()))) {
      out = "!!";
      out += tag.substr(core.size());
    } else if (tag.front() == '!' && shorthand_suffix(tag.substr(1))) {
      out = tag;
    } else {
      out = "!<";
      out += tag;
      out += '>';
    }
    return out;
  }
  std::string properties(const Node& n) const {
    std::string out;
    if (const auto* m = n.meta(); m && m->anchor) {
      out += '&';
      out += *m->anchor;
    }
    const std::string_view tag = written_tag(n);
    if (!tag.empty()) {
      if (!out.empty())
        out += ' ';
      out += tag;
    }
    return out;
  }
  bool has_properties(const Node& n) const {
    const auto* m = n.meta();
    return m != nullptr && (m->anchor || (m->tag_loc && m->tag_loc->end > m->tag_loc->start));
  }
  bool prints_nothing(const Node& n) const {
    const auto* s = n.get<Node::Scalar>();
    return s != nullptr && s->value.view().empty() &&
           s->style.kind == yaml_parser::ScalarStyle::Plain && !has_properties(n);
  }

  // --- comments ----------------------------------------------------------------------------
  bool comment_before(std::uint32_t limit) const {
    return next_ < comments_.size() && comments_[next_].start < limit;
  }
  std::string_view comment_text(const SourceComment& c) const {
    return src_.substr(c.start, c.end - c.start);
  }
  /// The next comment when it stands on the source line of `offset` (the end of what was just
  /// written): it is written after it on the same line.
  Doc trailing(std::uint32_t offset, std::uint32_t bound = kUnknown) {
    if (next_ >= comments_.size() || offset == 0 || offset == kUnknown)
      return cat();
    const SourceComment& c = comments_[next_];
    if (c.own_line || c.start < offset || c.start >= bound ||
        line_of(c.start) != line_of(offset - 1))
      return cat();
    ++next_;
    last_end_ = std::max(last_end_, c.end);
    return arena_.append_text(text("  "), comment_text(c));
  }
  /// A comment line at the current level: one indented deeper than `base` (the source column
  /// of the block it stands in) keeps its indentation relative to that block, as a commented-out
  /// block under a key does.
  Doc comment_line(const SourceComment& c, std::uint32_t base) {
    // Right after a block scalar a deeper line would be read as its content.
    if (base != kUnknown && c.own_line && c.column > base && last_end_ != block_scalar_written_)
      return text(spaces(c.column - base) + std::string(comment_text(c)));
    return view(comment_text(c));
  }
  /// Every comment before `limit` as lines of their own (each followed by a line break), with
  /// one empty line where the source had empty lines; then an empty line before `limit` itself
  /// when the source had one there. `allow_blank` permits an empty line before the first.
  /// `base`: the source column of the block the lines stand in (see `comment_line`).
  void leading(std::uint32_t limit, bool allow_blank, std::vector<Doc>& parts,
               std::uint32_t base = kUnknown) {
    bool any = false;
    while (comment_before(limit)) {
      const SourceComment& c = comments_[next_++];
      if ((allow_blank || any) && blank_between(last_end_, c.start))
        parts.push_back(blank_line());
      parts.push_back(comment_line(c, base));
      parts.push_back(hard_line());
      last_end_ = std::max(last_end_, c.end);
      any = true;
    }
    if ((allow_blank || any) && limit < src_.size() && blank_between(last_end_, limit))
      parts.push_back(blank_line());
  }
  /// Comments after a block collection's last child that are indented at least as deep as
  /// its children stay inside it, each on a line of its own after the last child. `base` as
  /// for `leading`.
  void closing(std::uint32_t limit, std::uint32_t child_column, std::vector<Doc>& parts,
               std::uint32_t base) {
    while (comment_before(limit) && comments_[next_].own_line &&
           comments_[next_].column >= child_column) {
      const SourceComment& c = comments_[next_++];
      parts.push_back(hard_line());
      if (blank_between(last_end_, c.start)) {
        parts.push_back(text(std::string(1, kBlankMark)));
        parts.push_back(hard_line());
      }
      parts.push_back(comment_line(c, base));
      last_end_ = std::max(last_end_, c.end);
    }
  }
  Doc blank_line() { return cat(text(std::string(1, kBlankMark)), hard_line()); }
  void seen(std::uint32_t end) {
    if (end != kUnknown)
      last_end_ = std::max(last_end_, end);
  }

  // --- nodes -------------------------------------------------------------------------------
  void top_level(const Node& n, std::uint32_t limit, std::vector<Doc>& parts) {
    if (nested_block(n)) {
      const std::string props = properties(n);
      if (!props.empty()) {
        parts.push_back(text(props));
        parts.push_back(trailing(props_end(n)));
        parts.push_back(hard_line());
      }
      parts.push_back(block_collection(n, limit));
    } else if (is_block_scalar(n) && shifted_root_ && needs_indicator(n)) {
      // An indentation indicator counts from the parent's indentation, which a node placed
      // alone at some column does not know: the value is written double-quoted.
      parts.push_back(scalar(n, Place{}));
    } else if (is_block_scalar(n)) {
      parts.push_back(block_scalar(n));
    } else {
      parts.push_back(inline_node(n, Place{}, limit));
      parts.push_back(trailing(end_of(n)));
    }
  }
  Doc scalar(const Node& n, Place place);
  /// The source text of a quoted scalar, quotes included, when it holds a raw U+0085, U+2028
  /// or U+2029 and stands on one line; empty otherwise (and for a node laid out alone).
  std::string_view written_quoted(const Node& n) const {
    const auto& s = *n.get<Node::Scalar>();
    if (detached_ || s.loc.end > src_.size() || s.loc.end <= s.loc.start)
      return {};
    const std::string_view slice = src_.substr(s.loc.start, s.loc.end - s.loc.start);
    const char quote = slice[0];
    if (quote != '"' && quote != '\'')
      return {};
    std::size_t i = 1;
    for (; i < slice.size(); ++i) {
      if (is_break(slice[i]))
        return {};
      if (quote == '"' && slice[i] == '\\') {
        ++i;
      } else if (slice[i] == quote) {
        if (quote == '\'' && i + 1 < slice.size() && slice[i + 1] == '\'')
          ++i;
        else
          break;
      }
    }
    if (i >= slice.size())
      return {};
    const std::string_view written = slice.substr(0, i + 1);
    return scalar_render::holds_raw_unicode_break(written) ? written : std::string_view();
  }
  /// `deeper`: the header stands one level deeper than the node's own level (under comment
  /// lines), and the content one level deeper than usual.
  Doc block_scalar(const Node& n, bool deeper = false);
  /// `closer_inside`: a flow collection that breaks over lines closes one level deeper than
  /// the line it opens on (in a block collection its lines must be indented past the block's).
  Doc inline_node(const Node& n, Place place, std::uint32_t limit, bool closer_inside = false);
  Doc flow_collection(const Node& n, std::uint32_t limit, bool closer_inside);
  Doc block_mapping(const Node::Mapping& m, std::uint32_t limit);
  Doc block_sequence(const Node::Sequence& s, std::uint32_t limit);
  Doc block_collection(const Node& n, std::uint32_t limit) {
    if (const auto* m = n.get<Node::Mapping>())
      return block_mapping(*m, limit);
    return block_sequence(*n.get<Node::Sequence>(), limit);
  }
  Doc entry(const Node& key, const Node& value, std::uint32_t limit, bool explicit_key);
  /// The loader misreads properties that start the line after `n` (a mapping value) when `n`
  /// is a block collection whose last node, however deep, is an empty plain scalar, or when a
  /// block sequence ends it.
  bool line_start_properties_misread_after(const Node& n) const {
    const Node* at = &n;
    while (nested_block(*at)) {
      if (const auto* m = at->get<Node::Mapping>()) {
        at = &m->entries.back().second;
      } else {
        return true;
      }
    }
    const auto* s = at->get<Node::Scalar>();
    return at != &n && s != nullptr && s->value.view().empty() &&
           s->style.kind == yaml_parser::ScalarStyle::Plain;
  }
  Doc value_part(Doc head, const Node& value, std::uint32_t head_end, std::uint32_t limit);
  Doc item(const Node& n, std::uint32_t dash, std::uint32_t limit);
  /// A value written after "key:", "- " or "? " in block context; `own_line`: on a line of
  /// its own one level deeper, under comment lines.
  Doc block_value(const Node& n, std::uint32_t limit, bool own_line = false) {
    if (is_block_scalar(n))
      return block_scalar(n, own_line);
    return inline_node(n, Place{}, limit, !own_line);
  }
  /// Where the ":" before `key`'s value ends in the source, found from the key's end on (after
  /// white space and comments); the comment lines before it go into `before`. The key's end
  /// when there is none.
  std::uint32_t value_indicator(const Node& key, std::uint32_t value_start, std::uint32_t limit,
                                std::vector<Doc>& before) {
    std::uint32_t question = kUnknown;
    const std::uint32_t colon = find_colon(key, value_start, limit, question);
    return take_colon(key, colon, question, value_start, before);
  }
  /// The offset of that ":" (kUnknown when there is none); `question` is set to the end of an
  /// empty key's "?" found before it.
  std::uint32_t find_colon(const Node& key, std::uint32_t value_start, std::uint32_t limit,
                           std::uint32_t& question) const;
  /// Writes the comments before the ":" found by `find_colon` into `before` and answers the
  /// offset a comment must follow on its line to stay after the ":" (the key's end without one).
  std::uint32_t take_colon(const Node& key, std::uint32_t colon, std::uint32_t question,
                           std::uint32_t value_start, std::vector<Doc>& before);
  /// When comments stand between a key's ":" (or a dash) ending at `head_end` and the inline
  /// value starting at `value_start`: the one on the head's line joins `head`, the lines go
  /// into `between`, and the answer is true.
  bool comments_under(Doc& head, std::uint32_t head_end, std::uint32_t value_start,
                      std::vector<Doc>& between);
  /// `head` and its value: after a space, or under the comment lines of `comments_under`.
  Doc place_value(Doc head, bool under, std::vector<Doc> between, const Node& value, Doc vd,
                  Doc trail);
  std::uint32_t find_dash(std::uint32_t from, std::uint32_t until) const {
    std::size_t i = from;
    while (i < src_.size() && i < until) {
      const char c = src_[i];
      if (c == '-')
        return static_cast<std::uint32_t>(i);
      if (c == '#') {
        while (i < src_.size() && !is_break(src_[i]))
          ++i;
        continue;
      }
      ++i;
    }
    return until;
  }

  std::string_view src_;
  const std::vector<SourceComment>& comments_;
  const YamlFormatOptions& options_;
  std::size_t width_;
  bool detached_; ///< a node laid out alone, without its source

public:
  /// The node laid out alone will stand at a column above 0 of its line.
  bool shifted_root_ = false;

private:
  std::vector<std::uint32_t> line_starts_;
  mutable std::size_t line_hint_ = 0; ///< the line `line_of` answered last
  std::size_t next_ = 0;              ///< the first comment not yet written
  std::uint32_t last_end_ = 0;        ///< end of the last source item written
  std::uint32_t directives_from_ = 0; ///< directive lines before this offset are written
  std::uint32_t block_scalar_end_ =
      kUnknown; ///< where the last block scalar ending in a break ended
  std::uint32_t block_scalar_written_ = kUnknown; ///< `last_end_` after the last block scalar
  /// Tag texts made up for detached nodes; a deque keeps the views handed out valid.
  mutable std::deque<std::string> tag_scratch_;

public:
  /// The text ends with a block scalar whose value ends with a line break: the final line
  /// break is part of its value.
  bool ends_in_block_scalar() const { return block_scalar_end_ == last_end_; }
};

Doc Builder::scalar(const Node& n, Place place) {
  using Kind = yaml_parser::ScalarStyle::Kind;
  const auto& s = *n.get<Node::Scalar>();
  const std::string_view v = s.value.view();
  const std::string_view tag = written_tag(n);
  // The value itself where it is written as it is (a view of the tree, no copy), else its
  // quoted form.
  std::string quoted_body;
  std::string_view body;
  const bool is_str = s.tag() == yaml_parser::schema::kStrTag;
  auto quoted = [&](bool prefer_single) {
    if (scalar_render::needs_escapes(v) || !prefer_single)
      quoted_body = scalar_render::double_quoted(v);
    else
      quoted_body = scalar_render::single_quoted(v);
    return std::string_view(quoted_body);
  };
  // A plain text may stand for a string when it reads back as the same plain scalar and every
  // common reader takes it for that string (which also makes it a string to the core schema).
  const bool scans = scalar_render::plain_scans_back(v, place);
  const bool single_for_strings = options_.single_quote && !place.key;
  switch (s.style.kind) {
  case Kind::Plain:
    if (v.empty()) {
      body = {};
    } else if (!tag.empty() || is_str) {
      // A plain string stays plain whatever the version: it reads as it did. The single-quote
      // preference quotes it only where every reader takes both forms for the same string.
      if (scans && !(single_for_strings && tag.empty() && scalar_render::readers_agree_on_plain(v)))
        body = v;
      else
        body = quoted(options_.single_quote);
    } else {
      // Resolved to a number, boolean or null by the loader: the same plain text reads back
      // the same; nothing else would.
      body = scans || !scalar_render::needs_escapes(v) ? v : quoted(false);
    }
    break;
  case Kind::SingleQuoted:
  case Kind::DoubleQuoted:
    // A raw U+0085, U+2028 or U+2029 is a line break to YAML 1.1 readers and content to ours:
    // the scalar stays as it was written (on one line: the formatter takes no other), so every
    // reader reads it as it did.
    if (const std::string_view written = written_quoted(n); !written.empty()) {
      body = written;
      break;
    }
    // Quotes go only where every common reader (YAML 1.1 and libyaml-family ones too) reads
    // the plain text as this same string.
    if (scalar_render::quotes_may_go(v, place) && !options_.preserve_quotes)
      body = single_for_strings ? quoted(true) : v;
    else
      body = quoted(s.style.kind == Kind::SingleQuoted);
    break;
  case Kind::Literal:
  case Kind::Folded:
    // Only reached in flow context, where no block scalar can stand.
    body = quoted(false);
    break;
  }
  seen(end_of(n));
  if (!has_properties(n))
    return body.data() == v.data() ? view(body) : text(body);
  std::string props = properties(n);
  if (!body.empty())
    props += ' ';
  return arena_.append_text(text(props), body);
}

Doc Builder::block_scalar(const Node& n, bool deeper) {
  const auto& s = *n.get<Node::Scalar>();
  const std::string_view v = s.value.view();
  const bool folded = s.style.kind == yaml_parser::ScalarStyle::Folded;
  // Chomping follows the value: its trailing line breaks decide it.
  std::size_t content_end = v.size();
  while (content_end > 0 && v[content_end - 1] == '\n')
    --content_end;
  const std::size_t trailing_breaks = v.size() - content_end;
  const std::string_view content = v.substr(0, content_end);
  std::vector<std::string_view> lines;
  if (!content.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t nl = content.find('\n', start);
      lines.push_back(content.substr(start, nl == std::string_view::npos ? nl : nl - start));
      if (nl == std::string_view::npos)
        break;
      start = nl + 1;
    }
  }
  bool indicator = false;
  for (auto line : lines) {
    if (!line.empty()) {
      indicator = is_blank(line[0]);
      break;
    }
  }
  // The content lines are written at the node's own level plus `step` spaces, which an
  // indentation indicator gives (it counts from the parent's indentation, a digit at most).
  std::size_t step = std::min<std::size_t>(width_, 9);
  if (deeper && (!indicator || step + width_ <= 9))
    step += width_;
  std::string header = properties(n);
  if (!header.empty())
    header += ' ';
  header += folded ? '>' : '|';
  if (indicator)
    header += static_cast<char>('0' + step);
  // Without content every line break is an empty line that only keep chomping holds.
  const std::size_t kept_lines =
      content.empty() ? trailing_breaks : (trailing_breaks > 0 ? trailing_breaks - 1 : 0);
  // The chomping that reads the value back: strip for no final line break (a text may end
  // without one after clip), keep for more than one or for line breaks alone. An empty value
  // reads back alike under every chomping: the source's stays.
  if (v.empty())
    header += s.style.chomp == yaml_parser::Chomp::Strip  ? "-"
              : s.style.chomp == yaml_parser::Chomp::Keep ? "+"
                                                          : "";
  else if (trailing_breaks == 0)
    header += '-';
  else if (content.empty() || trailing_breaks > 1)
    header += '+';
  std::vector<Doc> parts = part_list();
  // A comment on the header line stays there.
  std::uint32_t header_end = s.loc.start;
  while (header_end < s.loc.end && header_end < src_.size() && !is_break(src_[header_end]))
    ++header_end;
  parts.push_back(text(header));
  if (next_ < comments_.size() && comments_[next_].start >= s.loc.start &&
      comments_[next_].start < header_end) {
    header.clear();
    parts.push_back(text(" " + std::string(comment_text(comments_[next_]))));
    ++next_;
  }
  const std::string pad = spaces(step);
  auto content_line = [&](std::string_view line) {
    parts.push_back(hard_line());
    parts.push_back(arena_.append_text(text(pad), line));
  };
  auto empty_line = [&] {
    parts.push_back(hard_line());
    parts.push_back(text(std::string(1, kBlankMark)));
  };
  if (!folded) {
    for (auto line : lines) {
      if (line.empty())
        empty_line();
      else
        content_line(line);
    }
  } else {
    // Between two lines that start with no blank a single break reads as a space: each break
    // there is written as one more empty line. Breaks next to more-indented lines are kept.
    std::size_t empties = 0;
    bool have_previous = false;
    bool previous_spaced = false;
    for (auto line : lines) {
      if (line.empty()) {
        ++empties;
        continue;
      }
      const bool spaced = is_blank(line[0]);
      std::size_t blank_lines = empties;
      if (have_previous && !previous_spaced && !spaced)
        blank_lines += 1;
      for (std::size_t k = 0; k < blank_lines; ++k)
        empty_line();
      content_line(line);
      have_previous = true;
      previous_spaced = spaced;
      empties = 0;
    }
    for (std::size_t k = 0; k < empties; ++k)
      empty_line();
  }
  for (std::size_t k = 0; k < kept_lines; ++k)
    empty_line();
  // Keep chomping owns the empty lines after it: no separating empty line may follow.
  seen(kept_lines > 0 ? s.loc.end : end_of(n));
  block_scalar_end_ = trailing_breaks > 0 ? last_end_ : kUnknown;
  block_scalar_written_ = last_end_;
  return finish(std::move(parts));
}

Doc Builder::inline_node(const Node& n, Place place, std::uint32_t limit, bool closer_inside) {
  if (const auto* a = n.get<Node::Alias>()) {
    seen(a->loc.end);
    return text("*" + a->name.str());
  }
  if (n.is<Node::Scalar>()) {
    if (is_block_scalar(n) && !place.flow)
      return block_scalar(n);
    return scalar(n, place);
  }
  std::string props = properties(n);
  if (collection_empty(n)) {
    if (!props.empty())
      props += ' ';
    seen(end_of(n));
    return text(props + (n.is<Node::Mapping>() ? "{}" : "[]"));
  }
  if (!props.empty())
    return cat(text(props + " "), flow_collection(n, limit, closer_inside));
  return flow_collection(n, limit, closer_inside);
}

Doc Builder::flow_collection(const Node& n, std::uint32_t limit, bool closer_inside) {
  const bool is_map = n.is<Node::Mapping>();
  const std::uint32_t close = flow_layout_in_source(n) ? flow_close(n) : end_of(n);
  // A comment inside forces the broken layout: every entry on its own line.
  const bool broken = comment_before(close);
  // Inside the brackets a mapping with spacing has a space on one line and a line break when
  // broken; nothing else ends a line with a blank.
  const bool spaced_inside = is_map && options_.bracket_spacing;
  std::vector<std::pair<const Node*, const Node*>> entries;
  if (const auto* m = n.get<Node::Mapping>()) {
    for (const auto& [k, v] : m->entries)
      entries.emplace_back(&k, &v);
  } else {
    for (const auto& item : n.get<Node::Sequence>()->items)
      entries.emplace_back(&item, nullptr);
  }
  std::vector<Doc> items;
  std::vector<Doc> broken_parts;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto [k, v] = entries[i];
    std::uint32_t next = close;
    if (i + 1 < entries.size()) {
      const std::uint32_t ns = start_of(*entries[i + 1].first);
      if (ns != kUnknown)
        next = ns;
      else if (entries[i + 1].second != nullptr && start_of(*entries[i + 1].second) != kUnknown)
        next = start_of(*entries[i + 1].second);
    }
    std::vector<Doc> lead;
    if (broken) {
      std::uint32_t begin = start_of(*k);
      if (begin == kUnknown && v != nullptr)
        begin = start_of(*v);
      leading(begin == kUnknown ? next : begin, false, lead);
    }
    Doc d;
    if (v == nullptr) {
      d = inline_node(*k, Place{true, false}, next);
    } else {
      Doc kd = inline_node(*k, Place{true, true}, next);
      // A collection key laid out over lines would grow with the indentation past the length
      // the loader takes for a key: it is written on one line.
      if (is_collection(*k) && !collection_empty(*k)) {
        std::string one_line = pretty_printer::printer::format(
            kd, {std::numeric_limits<std::size_t>::max() / 2, width_, false});
        if (one_line.find('\n') == std::string::npos)
          kd = text(std::move(one_line));
      }
      // An empty key is written "?": libyaml-family readers refuse a flow mapping entry that
      // starts with ":".
      const bool empty_key = prints_nothing(*k);
      if (empty_key)
        kd = text("?");
      const bool spaced = empty_key || k->is<Node::Alias>() ||
                          (!prints_nothing(*k) && k->is<Node::Scalar>() &&
                           k->get<Node::Scalar>()->value.view().empty() &&
                           k->get<Node::Scalar>()->style.kind == yaml_parser::ScalarStyle::Plain);
      const std::uint32_t value_start = start_of(*v);
      if (prints_nothing(*v)) {
        d = empty_key ? text("? :") : std::move(kd);
      } else if (broken && value_start != kUnknown && comment_before(value_start)) {
        // Comments between the key and its value: the value goes on a line of its own under
        // them, so none moves past it.
        Doc head = cat(std::move(kd), text(spaced ? " :" : ":"),
                       trailing(std::max(last_end_, end_of(*k)), value_start));
        std::vector<Doc> mid;
        leading(value_start, false, mid);
        Doc vd = inline_node(*v, Place{true, false}, next);
        d = cat(std::move(head),
                arena_.indent(cat(hard_line(), concat(std::move(mid)), std::move(vd))));
      } else {
        Doc vd = inline_node(*v, Place{true, false}, next);
        d = cat(std::move(kd), text(spaced ? " : " : ": "), std::move(vd));
      }
    }
    if (broken) {
      for (auto& p : lead)
        broken_parts.push_back(std::move(p));
      broken_parts.push_back(std::move(d));
      if (i + 1 < entries.size())
        broken_parts.push_back(text(","));
      std::uint32_t end = end_of(v != nullptr && !prints_nothing(*v) ? *v : *k);
      if (end == kUnknown || end == 0)
        end = start_of(*k);
      // "a, # note": the note follows the comma.
      if (i + 1 < entries.size()) {
        std::size_t comma = end;
        while (comma < src_.size() && src_[comma] != ',' && comma < next)
          ++comma;
        if (comma < src_.size() && src_[comma] == ',')
          end = static_cast<std::uint32_t>(comma + 1);
      }
      broken_parts.push_back(trailing(end, i + 1 < entries.size() ? next : kUnknown));
      broken_parts.push_back(hard_line());
    } else {
      items.push_back(std::move(d));
    }
  }
  seen(close);
  if (broken) {
    std::vector<Doc> tail;
    leading(close, false, tail);
    for (auto& p : tail)
      broken_parts.push_back(std::move(p));
    // The last line break goes before the closing bracket.
    if (!broken_parts.empty() && broken_parts.back().kind() == Doc::Kind::HardLine)
      broken_parts.pop_back();
    Doc body = cat(hard_line(), concat(std::move(broken_parts)));
    (void)limit;
    if (closer_inside)
      return cat(text(is_map ? "{" : "["),
                 arena_.indent(cat(std::move(body), hard_line(), text(is_map ? "}" : "]"))));
    return cat(text(is_map ? "{" : "["), arena_.indent(std::move(body)), hard_line(),
               text(is_map ? "}" : "]"));
  }
  // "!!str}" would read the bracket into the tag: an entry that ends in properties alone is
  // followed by a space (or a line break).
  bool spaced_close = spaced_inside;
  if (!entries.empty()) {
    // The entry ends with its value, or with its key where the value prints nothing.
    const auto [last_key, last_value] = entries.back();
    const Node& last =
        last_value != nullptr && !prints_nothing(*last_value) ? *last_value : *last_key;
    const auto* sc = last.get<Node::Scalar>();
    if (sc != nullptr && sc->value.view().empty() &&
        sc->style.kind == yaml_parser::ScalarStyle::Plain && !properties(last).empty())
      spaced_close = true;
  }
  auto inside = [this](bool spaced) {
    return spaced ? pretty_printer::DocArena::line() : arena_.soft_line();
  };
  Doc sep = cat(text(","), pretty_printer::DocArena::line());
  Doc body = cat(inside(spaced_inside), arena_.join(sep, items));
  Doc shut = cat(inside(spaced_close), text(is_map ? "}" : "]"));
  // Broken, the entries stand one level deeper than the opening line; the closing bracket at
  // that line's level, or with the entries where a block collection holds the collection.
  if (closer_inside)
    return arena_.group(
        cat(text(is_map ? "{" : "["), arena_.indent(cat(std::move(body), std::move(shut)))));
  return arena_.group(
      cat(text(is_map ? "{" : "["), arena_.indent(std::move(body)), std::move(shut)));
}

Doc Builder::value_part(Doc head, const Node& value, std::uint32_t head_end, std::uint32_t limit) {
  if (nested_block(value)) {
    std::string props = properties(value);
    std::uint32_t end = std::max(head_end, props_end(value));
    Doc line_head = cat(std::move(head), text(props.empty() ? "" : " " + props),
                        trailing(end, first_child_start(value)));
    const bool seq = value.is<Node::Sequence>();
    Doc body = block_collection(value, limit);
    if (seq && !options_.indent_sequences)
      return cat(std::move(line_head), hard_line(), std::move(body));
    return cat(std::move(line_head), arena_.indent(cat(hard_line(), std::move(body))));
  }
  if (prints_nothing(value))
    return cat(std::move(head), trailing(head_end));
  // Comments between the key and the value: the value goes under them.
  const std::uint32_t value_start = start_of(value);
  std::vector<Doc> between;
  const bool under = comments_under(head, head_end, value_start, between);
  Doc vd;
  Doc trail;
  if (const auto* sc = value.get<Node::Scalar>();
      sc != nullptr && sc->value.view().empty() &&
      sc->style.kind == yaml_parser::ScalarStyle::Plain && !written_tag(value).empty()) {
    // A tag alone at the end of the line may be read as the property of the next line's node:
    // the empty value is written as an empty quoted scalar, which the written tag keeps alike.
    seen(end_of(value));
    vd = text(properties(value) + " \"\"");
    trail = trailing(end_of(value));
  } else {
    vd = block_value(value, limit, under);
    trail = is_block_scalar(value) ? cat() : trailing(end_of(value));
  }
  return place_value(std::move(head), under, std::move(between), value, std::move(vd),
                     std::move(trail));
}

bool Builder::comments_under(Doc& head, std::uint32_t head_end, std::uint32_t value_start,
                             std::vector<Doc>& between) {
  if (value_start == kUnknown || !comment_before(value_start))
    return false;
  head = cat(std::move(head), trailing(head_end, value_start));
  leading(value_start, false, between, column_of(value_start));
  return true;
}

Doc Builder::place_value(Doc head, bool under, std::vector<Doc> between, const Node& value, Doc vd,
                         Doc trail) {
  if (!under)
    return cat(std::move(head), text(" "), std::move(vd), std::move(trail));
  if (is_block_scalar(value)) {
    // The header stands under the comments; its content keeps the level it has after a key
    // or dash (one step in), so an indentation indicator still counts from the parent.
    return cat(std::move(head), arena_.indent(cat(hard_line(), concat(std::move(between)))),
               std::move(vd));
  }
  return cat(std::move(head), arena_.indent(cat(hard_line(), concat(std::move(between)),
                                                std::move(vd), std::move(trail))));
}

Doc Builder::entry(const Node& key, const Node& value, std::uint32_t limit, bool explicit_key) {
  // Comments between the key and its value go before the entry; a block scalar or collection
  // value starts right after the key.
  const std::uint32_t value_start = start_of(value);
  const bool complex =
      nested_block(key) || is_block_scalar(key) || (is_collection(key) && !collection_empty(key));
  if (complex) {
    // The key ends at the ":" of its value: comments after that are not the key's.
    std::uint32_t question = kUnknown;
    const std::uint32_t colon = find_colon(key, value_start, limit, question);
    const std::uint32_t key_limit = colon != kUnknown ? colon : value_start;
    Doc key_doc;
    if (nested_block(key)) {
      const std::string props = properties(key);
      // Comments before the first key need the key's block on lines of its own.
      if (props.empty() && width_ >= 2 && !comment_before(first_child_start(key)))
        key_doc =
            cat(text("?" + spaces(width_ - 1)), arena_.indent(block_collection(key, key_limit)));
      else
        key_doc = cat(text(props.empty() ? "?" : "? " + props),
                      trailing(std::max(last_end_, props_end(key)), first_child_start(key)),
                      arena_.indent(cat(hard_line(), block_collection(key, key_limit))));
    } else {
      key_doc = cat(text("? "), block_value(key, key_limit));
      if (!is_block_scalar(key))
        key_doc = cat(std::move(key_doc), trailing(end_of(key)));
    }
    std::vector<Doc> mid;
    const std::uint32_t head_end = take_colon(key, colon, question, value_start, mid);
    Doc value_doc = value_part(text(":"), value, head_end, limit);
    return cat(std::move(key_doc), hard_line(), concat(std::move(mid)), std::move(value_doc));
  }
  if (prints_nothing(key)) {
    // An empty key is written as an explicit "?": a bare ": v" after an entry with an empty
    // value would read as that entry's value.
    std::vector<Doc> mid;
    const std::uint32_t head_end = value_indicator(key, value_start, limit, mid);
    Doc value_doc = value_part(text(":"), value, head_end, limit);
    return cat(text("?"), hard_line(), concat(std::move(mid)), std::move(value_doc));
  }
  // Comments between the key and its ":" keep the key explicit, with them under it.
  std::vector<Doc> mid;
  const std::uint32_t head_end = value_indicator(key, value_start, limit, mid);
  const bool long_key =
      key.get<Node::Scalar>() != nullptr && key.get<Node::Scalar>()->value.view().size() > 1000;
  // After "? " no length limit applies: the key is written as any other value.
  const bool as_value = explicit_key || !mid.empty() || long_key;
  Doc kd = inline_node(key, as_value ? Place{} : Place{false, true}, value_start);
  const bool spaced = key.is<Node::Alias>() ||
                      (!prints_nothing(key) && key.is<Node::Scalar>() &&
                       key.get<Node::Scalar>()->value.view().empty() &&
                       key.get<Node::Scalar>()->style.kind == yaml_parser::ScalarStyle::Plain);
  // Keys too long for an implicit key are written as explicit "? " keys; so is a key of
  // properties alone: "!!str : v" after an entry whose value is empty reads the properties
  // into that value.
  if (as_value || (kd.kind() == Doc::Kind::Text && kd.text().size() > 1024) ||
      (spaced && !key.is<Node::Alias>())) {
    Doc value_doc = value_part(text(":"), value, head_end, limit);
    return cat(text("? "), std::move(kd), hard_line(), concat(std::move(mid)),
               std::move(value_doc));
  }
  return value_part(cat(std::move(kd), text(spaced ? " :" : ":")), value, head_end, limit);
}

std::uint32_t Builder::find_colon(const Node& key, std::uint32_t value_start, std::uint32_t limit,
                                  std::uint32_t& question) const {
  std::uint32_t from = last_end_;
  if (const std::uint32_t e = end_of(key); e != kUnknown)
    from = std::max(from, e);
  const std::uint32_t bound = std::min<std::uint32_t>(value_start == kUnknown ? limit : value_start,
                                                      static_cast<std::uint32_t>(src_.size()));
  // The "?" of an empty explicit key may stand before its ":".
  bool question_allowed = prints_nothing(key);
  std::size_t i = from;
  while (i < bound) {
    const char c = src_[i];
    if (c == ':')
      return static_cast<std::uint32_t>(i);
    if (c == '?' && question_allowed &&
        (i + 1 >= src_.size() || is_blank(src_[i + 1]) || is_break(src_[i + 1]))) {
      question_allowed = false;
      question = static_cast<std::uint32_t>(i + 1);
      ++i;
    } else if (c == '#') {
      while (i < bound && !is_break(src_[i]))
        ++i;
    } else if (is_blank_or_break(c)) {
      ++i;
    } else {
      break;
    }
  }
  return kUnknown;
}

std::uint32_t Builder::take_colon(const Node& key, std::uint32_t colon, std::uint32_t question,
                                  std::uint32_t value_start, std::vector<Doc>& before) {
  if (question != kUnknown)
    seen(question);
  if (colon == kUnknown) {
    // No ":" in the source (an empty value after an explicit key): comments after the key
    // stay where they are, after the entry.
    if (value_start != kUnknown)
      leading(value_start, false, before);
    const std::uint32_t e = end_of(key);
    return e == kUnknown ? last_end_ : std::max(e, last_end_);
  }
  if (comment_before(colon))
    leading(colon, false, before, column_of(colon));
  seen(colon + 1);
  return colon + 1;
}

Doc Builder::block_mapping(const Node::Mapping& m, std::uint32_t limit) {
  std::vector<Doc> parts = part_list();
  parts.reserve(m.entries.size() * 2);
  std::uint32_t child_column = kUnknown;
  // Comments in a flow collection written in block layout have no block column to keep.
  const bool from_flow = m.style == yaml_parser::CollectionStyle::Flow;
  for (std::size_t i = 0; i < m.entries.size(); ++i) {
    const auto& [k, v] = m.entries[i];
    std::uint32_t begin = start_of(k);
    if (begin == kUnknown)
      begin = start_of(v);
    if (child_column == kUnknown && begin != kUnknown)
      child_column = column_of(begin);
    if (child_column == kUnknown && !from_flow)
      child_column = column_of(m.loc.start);
    std::uint32_t next = limit;
    for (std::size_t j = i + 1; j < m.entries.size() && next == limit; ++j) {
      const std::uint32_t s = start_of(m.entries[j].first);
      if (s != kUnknown)
        next = s;
    }
    if (i > 0)
      parts.push_back(hard_line());
    std::uint32_t lead_bound = begin;
    if (lead_bound == kUnknown) {
      // An empty key stands where the loader placed it, at its ":" (or after): comments after
      // that are not before the entry.
      lead_bound = std::min(next, limit);
      if (prints_nothing(k))
        lead_bound = std::min(lead_bound, k.loc().start);
    }
    leading(lead_bound, i > 0, parts, from_flow ? kUnknown : child_column);
    // Where the loader would misread properties that start the key's line, the key is written
    // after "? ".
    const bool explicit_key =
        i > 0 && has_properties(k) && line_start_properties_misread_after(m.entries[i - 1].second);
    parts.push_back(entry(k, v, next, explicit_key));
  }
  closing(limit, child_column == kUnknown ? 0 : child_column, parts,
          from_flow ? kUnknown : child_column);
  return finish(std::move(parts));
}

Doc Builder::item(const Node& n, std::uint32_t dash, std::uint32_t limit) {
  if (nested_block(n)) {
    const std::string props = properties(n);
    Doc after = trailing(std::max(dash + 1, props_end(n)), first_child_start(n));
    // "- a: 1" with the later keys under the first: the dash is padded to the indentation
    // width. Comments before the first key need the mapping on lines of its own.
    const bool compact = props.empty() && width_ >= 2 && after.is_empty() &&
                         n.is<Node::Mapping>() && !comment_before(first_child_start(n));
    if (compact)
      return cat(text("-" + spaces(width_ - 1)), arena_.indent(block_collection(n, limit)));
    return cat(text(props.empty() ? "-" : "- " + props), std::move(after),
               arena_.indent(cat(hard_line(), block_collection(n, limit))));
  }
  if (prints_nothing(n))
    return cat(text("-"), trailing(dash + 1));
  Doc head = text("-");
  std::vector<Doc> between;
  const bool under = comments_under(head, dash + 1, start_of(n), between);
  Doc vd = block_value(n, limit, under);
  Doc trail = is_block_scalar(n) ? cat() : trailing(end_of(n), limit);
  return place_value(std::move(head), under, std::move(between), n, std::move(vd),
                     std::move(trail));
}

Doc Builder::block_sequence(const Node::Sequence& s, std::uint32_t limit) {
  std::vector<Doc> parts = part_list();
  parts.reserve(s.items.size() * 2);
  std::uint32_t from = s.loc.start;
  std::uint32_t child_column = kUnknown;
  // A flow sequence written in block layout has no dashes: its items' own starts stand in.
  const bool from_flow = s.style == yaml_parser::CollectionStyle::Flow;
  auto item_start = [&](std::size_t i, std::uint32_t after) {
    if (!from_flow)
      return find_dash(after, limit);
    const std::uint32_t st = start_of(s.items[i]);
    return st == kUnknown ? std::max(after, last_end_) : st;
  };
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    const Node& it = s.items[i];
    const std::uint32_t dash = item_start(i, std::max(from, last_end_));
    if (child_column == kUnknown)
      child_column = column_of(dash);
    if (i > 0)
      parts.push_back(hard_line());
    leading(dash, i > 0, parts, from_flow ? kUnknown : child_column);
    // The next item's dash bounds this one.
    std::uint32_t next = limit;
    if (i + 1 < s.items.size()) {
      std::uint32_t after = end_of(it);
      if (after == kUnknown || after == 0)
        after = dash + 1;
      next = item_start(i + 1, std::max(after, dash + 1));
    }
    if (!from_flow)
      seen(dash + 1);
    parts.push_back(item(it, dash, next));
    from = next;
  }
  closing(limit, child_column == kUnknown ? 0 : child_column, parts,
          from_flow ? kUnknown : child_column);
  return finish(std::move(parts));
}

template <class Flush>
void Builder::stream(const std::vector<yaml_parser::Document>& docs,
                     const pretty_printer::PrinterOptions& printer, std::string& out,
                     Flush&& flush) {
  // Document markers of the source, in order. A line that starts with "---" or "..." and a
  // blank is a marker wherever it stands: no scalar may hold such a line.
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> ends;
  for (std::uint32_t ls : line_starts_) {
    if (line_is_marker(ls, "---"))
      starts.push_back(ls);
    else if (line_is_marker(ls, "..."))
      ends.push_back(ls);
  }
  std::vector<Doc> parts;
  std::size_t next_start = 0;
  bool previous_ended = true;
  auto end_after = [&](std::uint32_t offset) -> std::uint32_t {
    for (std::uint32_t e : ends)
      if (e >= offset)
        return e;
    return static_cast<std::uint32_t>(src_.size());
  };
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const auto& d = docs[i];
    std::uint32_t marker = kUnknown;
    if (d.explicit_start && next_start < starts.size()) {
      marker = starts[next_start++];
      while (next_start < starts.size() && starts[next_start] < last_end_)
        ++next_start;
    }
    const bool placeholder = prints_nothing(d.root) && d.root.loc().end == d.root.loc().start;
    std::uint32_t root_start = placeholder ? kUnknown : start_of(d.root);
    // The next document's marker (or the end of the text) bounds this one.
    std::uint32_t limit = static_cast<std::uint32_t>(src_.size());
    if (i + 1 < docs.size() && docs[i + 1].explicit_start) {
      for (std::size_t k = next_start; k < starts.size(); ++k) {
        if (root_start == kUnknown || starts[k] > root_start) {
          limit = starts[k];
          break;
        }
      }
    } else if (i + 1 < docs.size()) {
      limit = start_of(docs[i + 1].root);
    }
    // A document that ends with "..." ends there: the comments after that line belong before
    // the next document, not at the end of this one's root.
    if (d.explicit_end) {
      const std::uint32_t from = marker != kUnknown ? marker + 3 : root_start;
      limit = std::min(limit, end_after(from == kUnknown ? last_end_ : from));
    }
    const bool directives = d.version.has_value() || !d.tag_directives.empty();
    if (i > 0 && directives && !previous_ended) {
      parts.push_back(text("..."));
      parts.push_back(hard_line());
    }
    const std::uint32_t head = marker != kUnknown ? marker : root_start;
    // Comment lines keep their indentation relative to the root (or the marker's column 0).
    const std::uint32_t root_column =
        root_start == kUnknown || marker != kUnknown ? 0 : column_of(root_start);
    leading(head == kUnknown ? limit : head, i > 0, parts, root_column);
    if (directives) {
      // Directives are written back as the source had them (one %YAML, every %TAG), so tags
      // written through their handles read back the same.
      const auto first =
          std::lower_bound(line_starts_.begin(), line_starts_.end(), directives_from_);
      for (auto li = first; li != line_starts_.end(); ++li) {
        const std::uint32_t ls = *li;
        if (ls >= (head == kUnknown ? limit : head))
          break;
        if (src_.substr(ls, 1) == "%") {
          std::size_t e = ls;
          while (e < src_.size() && !is_break(src_[e]) &&
                 !(src_[e] == '#' && e > ls && is_blank(src_[e - 1])))
            ++e;
          std::string_view line = src_.substr(ls, e - ls);
          while (!line.empty() && is_blank(line.back()))
            line.remove_suffix(1);
          parts.push_back(text(std::string(line)));
          parts.push_back(trailing(static_cast<std::uint32_t>(ls + line.size())));
          parts.push_back(hard_line());
        }
      }
    }
    if (d.explicit_start || i > 0 || directives) {
      parts.push_back(text("---"));
      if (marker != kUnknown) {
        parts.push_back(trailing(marker + 3));
        seen(marker + 3);
      }
      parts.push_back(hard_line());
    }
    if (!placeholder) {
      leading(root_start, false, parts, root_start == kUnknown ? 0 : column_of(root_start));
      top_level(d.root, limit, parts);
      parts.push_back(hard_line());
    }
    if (d.explicit_end) {
      const std::uint32_t end_marker = end_after(last_end_);
      leading(end_marker, true, parts, 0);
      parts.push_back(text("..."));
      parts.push_back(trailing(end_marker + 3));
      seen(end_marker + 3);
      parts.push_back(hard_line());
    }
    previous_ended = d.explicit_end;
    // Every document part ends with a line break, so the next one starts at column 0.
    pretty_printer::printer::format_to(concat(parts), printer, out);
    parts.clear();
    arena_.clear();
    if (!flush())
      return;
    directives_from_ = last_end_;
  }
  leading(kUnknown - 1, true, parts, 0);
  pretty_printer::printer::format_to(concat(parts), printer, out);
  flush();
}

/// Makes printed text final in place: lines holding only the blank mark become empty (the printer
/// wrote indentation before it); a block scalar's whitespace-only lines are content and stay.
/// `printed` holds whole lines (the printer's parts end with a line break).
void drop_blank_marks(std::string& printed) {
  // In place: the text only shrinks.
  char* data = printed.data();
  std::size_t write = 0;
  std::size_t read = 0;
  while (read < printed.size()) {
    const void* hit = std::memchr(data + read, kBlankMark, printed.size() - read);
    std::size_t stop = hit != nullptr
                           ? static_cast<std::size_t>(static_cast<const char*>(hit) - data)
                           : printed.size();
    std::size_t keep = stop;
    if (hit != nullptr) {
      while (keep > read && data[keep - 1] == ' ')
        --keep;
    }
    if (write != read)
      std::memmove(data + write, data + read, keep - read);
    write += keep - read;
    read = hit != nullptr ? stop + 1 : printed.size();
  }
  printed.resize(write);
}

/// The same with every line break replaced by `brk`, into `out` (cleared first).
void with_line_break(std::string_view printed, std::string_view brk, std::string& out) {
  out.clear();
  std::size_t start = 0;
  while (start < printed.size()) {
    std::size_t nl = printed.find('\n', start);
    const bool last = nl == std::string::npos;
    if (last)
      nl = printed.size();
    std::string_view line(printed.data() + start, nl - start);
    if (!line.empty() && line.back() == kBlankMark)
      line = {};
    out.append(line);
    if (!last)
      out.append(brk);
    start = nl + 1;
  }
}

/// Lays the documents out and hands the final text to `emit` piece by piece, in order, one
/// document at a time, so that no caller needs the whole text at once; `emit` answers whether to
/// go on. The final line break is decided at the end, so the last bytes are held back until then.
template <class Emit>
void render_pieces(std::string_view text, const std::vector<yaml_parser::Document>& documents,
                   const std::vector<SourceComment>& comments, const YamlFormatOptions& options,
                   Emit&& emit) {
  Builder builder(text, comments, options);
  const pretty_printer::PrinterOptions printer{options.print_width, effective_indent(options),
                                               false};
  const std::string_view brk = line_break(options.line_ending);
  std::string held; // the last `brk.size()` bytes so far (fewer when less was written)
  std::size_t total = 0;
  bool going = true;
  auto put = [&](std::string_view piece) {
    if (piece.empty() || !going)
      return;
    total += piece.size();
    const std::size_t keep = brk.size();
    if (held.size() + piece.size() <= keep) {
      held.append(piece);
      return;
    }
    if (piece.size() >= keep) {
      going = emit(std::string_view(held)) && emit(piece.substr(0, piece.size() - keep));
      held.assign(piece.substr(piece.size() - keep));
      return;
    }
    held.append(piece);
    going = emit(std::string_view(held).substr(0, held.size() - keep));
    held.erase(0, held.size() - keep);
  };
  // A byte-order mark stays where it was, before everything.
  if (text.starts_with(kByteOrderMark))
    put(kByteOrderMark);
  std::string printed;
  std::string converted;
  builder.stream(documents, printer, printed, [&] {
    if (brk == "\n") {
      drop_blank_marks(printed);
      put(printed);
    } else {
      with_line_break(printed, brk, converted);
      put(converted);
    }
    printed.clear();
    return going;
  });
  if (!going)
    return;
  const bool final_break_is_data = builder.ends_in_block_scalar();
  const bool ends_with_break = total >= brk.size() && held == brk;
  if (options.insert_final_newline && !ends_with_break && total > 0)
    held.append(brk);
  if (!options.insert_final_newline && ends_with_break && !final_break_is_data)
    held.clear();
  emit(std::string_view(held));
}

} // namespace

std::string render_documents(std::string_view text,
                             const std::vector<yaml_parser::Document>& documents,
                             const std::vector<SourceComment>& comments,
                             const YamlFormatOptions& options) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  render_pieces(text, documents, comments, options, [&](std::string_view piece) {
    out.append(piece);
    return true;
  });
  return out;
}

bool renders_as(std::string_view text, const std::vector<yaml_parser::Document>& documents,
                const std::vector<SourceComment>& comments, const YamlFormatOptions& options,
                std::string_view expected) {
  std::size_t at = 0;
  bool same = true;
  render_pieces(text, documents, comments, options, [&](std::string_view piece) {
    same = expected.substr(at, piece.size()) == piece;
    at += piece.size();
    return same;
  });
  return same && at == expected.size();
}

} // namespace editing::formatter

namespace editing::formatter {

std::string render_node(const yaml_parser::Node& node, const YamlFormatOptions& options,
                        bool shifted) {
  const std::vector<SourceComment> no_comments;
  Builder builder({}, no_comments, options, true);
  builder.shifted_root_ = shifted;
  const pretty_printer::PrinterOptions printer{options.print_width, effective_indent(options),
                                               false};
  std::string printed = pretty_printer::printer::format(builder.top_level(node), printer);
  // Lines holding only the blank mark become empty, as in a whole text.
  std::string out;
  out.reserve(printed.size());
  with_line_break(printed, "\n", out);
  return out;
}

} // namespace editing::formatter
