#include "editing/formatter/check.hpp"

#include "editing/formatter/render.hpp"
#include "editing/formatter/same_data.hpp"
#include "editing/formatter/scalar_render.hpp"

#include "scalar_helpers/scalar_helpers.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/loader.hpp"

#include <algorithm>
#include <cstring>

namespace editing::formatter {

namespace {

using yaml_parser::Node;

bool quoted_style(const Node::Scalar& s) {
  return s.style.kind == yaml_parser::ScalarStyle::SingleQuoted ||
         s.style.kind == yaml_parser::ScalarStyle::DoubleQuoted;
}

/// A scalar's bytes in `text`, empty where its span lies outside it.
std::string_view written_bytes(std::string_view text, const Node::Scalar& s) {
  if (s.loc.start >= text.size())
    return {};
  return text.substr(s.loc.start, s.loc.end - s.loc.start);
}

/// The bytes of a quoted scalar in `text` from its opening quote up to its line's end.
std::string_view quoted_line(std::string_view text, const Node::Scalar& s) {
  const std::string_view rest = written_bytes(text, s);
  return rest.substr(0, rest.find_first_of("\r\n"));
}

/// Whether every common reader reads the candidate's scalars as the original's, node for node
/// (the trees hold the same data): a quoted string written plain only where the quoting
/// decision lets its quotes go, a plain scalar that only flow context reads alike kept there,
/// and a quoted scalar holding a raw Unicode line break kept as written.
bool readers_read_alike(const Node& original, std::string_view original_text, const Node& candidate,
                        std::string_view candidate_text) {
  struct Pair {
    const Node* a;
    const Node* b;
    bool a_flow;
    bool b_flow;
    bool key;
  };
  std::vector<Pair> stack{{&original, &candidate, false, false, false}};
  while (!stack.empty()) {
    const Pair p = stack.back();
    stack.pop_back();
    if (const auto* s = p.a->get<Node::Scalar>()) {
      const auto* t = p.b->get<Node::Scalar>();
      if (t == nullptr)
        return false;
      const bool tag_written = p.a->meta() != nullptr && p.a->meta()->tag_loc.has_value();
      const bool b_plain = t->style.kind == yaml_parser::ScalarStyle::Plain;
      const std::string_view v = s->value.view();
      if (s->style.kind != yaml_parser::ScalarStyle::Plain && b_plain && !tag_written &&
          !scalar_render::quotes_may_go(v, {p.b_flow, p.key}))
        return false;
      // Quoted, a plain text that YAML 1.1 readers take for a date, number or boolean becomes
      // a string to them.
      if (s->style.kind == yaml_parser::ScalarStyle::Plain && !b_plain && !tag_written &&
          scalar_helpers::is_yaml11_non_string(v))
        return false;
      // A plain "?x" or ":x" in flow is an indicator to libyaml-family readers: quoted, or
      // outside the brackets, it is text to them.
      if (s->style.kind == yaml_parser::ScalarStyle::Plain && p.a_flow && !b_plain &&
          scalar_render::plain_read_otherwise_outside_flow(v))
        return false;
      if (s->style.kind == yaml_parser::ScalarStyle::Plain && b_plain && p.a_flow != p.b_flow &&
          (scalar_render::plain_read_otherwise_outside_flow(v) ||
           (p.b_flow && !scalar_render::plain_in_flow_alike(v))))
        return false;
      // The scalar's own bytes are scanned first: nearly none holds a raw break, and its
      // first line is a part of them.
      if (quoted_style(*s) &&
          scalar_render::holds_raw_unicode_break(written_bytes(original_text, *s))) {
        const std::string_view written = quoted_line(original_text, *s);
        if (scalar_render::holds_raw_unicode_break(written) &&
            (!quoted_style(*t) || quoted_line(candidate_text, *t) != written))
          return false;
      }
    } else if (const auto* m = p.a->get<Node::Mapping>()) {
      const auto* n = p.b->get<Node::Mapping>();
      if (n == nullptr || n->entries.size() != m->entries.size())
        return false;
      const bool a_flow = m->style == yaml_parser::CollectionStyle::Flow;
      const bool b_flow = n->style == yaml_parser::CollectionStyle::Flow;
      for (std::size_t i = 0; i < m->entries.size(); ++i) {
        stack.push_back({&m->entries[i].first, &n->entries[i].first, a_flow, b_flow, true});
        stack.push_back({&m->entries[i].second, &n->entries[i].second, a_flow, b_flow, false});
      }
    } else if (const auto* q = p.a->get<Node::Sequence>()) {
      const auto* r = p.b->get<Node::Sequence>();
      if (r == nullptr || r->items.size() != q->items.size())
        return false;
      const bool a_flow = q->style == yaml_parser::CollectionStyle::Flow;
      const bool b_flow = r->style == yaml_parser::CollectionStyle::Flow;
      for (std::size_t i = 0; i < q->items.size(); ++i)
        stack.push_back({&q->items[i], &r->items[i], a_flow, b_flow, false});
    }
  }
  return true;
}

bool documents_read_alike(const std::vector<yaml_parser::Document>& original,
                          std::string_view original_text,
                          const std::vector<yaml_parser::Document>& candidate,
                          std::string_view candidate_text) {
  for (std::size_t i = 0; i < original.size() && i < candidate.size(); ++i)
    if (!readers_read_alike(original[i].root, original_text, candidate[i].root, candidate_text))
      return false;
  return true;
}

/// libyaml-family readers refuse a text holding DEL, a C1 control, U+FFFE or U+FFFF raw: a
/// candidate may write none where the original held none (this loader takes them in quotes,
/// and their escapes everywhere).
bool adds_raw_unprintable(std::string_view original, std::string_view candidate) {
  return scalar_render::holds_raw_unprintable(candidate) &&
         !scalar_render::holds_raw_unprintable(original);
}

CheckFailure check_loaded(const CheckedOriginal& original, std::string_view candidate,
                          const yaml_parser::LoadResult& reloaded, const YamlFormatOptions& options,
                          Stability stability) {
  if (!reloaded)
    return CheckFailure::DoesNotLoad;
  if (!same_data(original.documents, *reloaded))
    return CheckFailure::DataDiffers;
  if (!original.read_alike)
    return candidate == original.text ? CheckFailure::None : CheckFailure::ReadersDiffer;
  if (!documents_read_alike(original.documents, original.text, *reloaded, candidate) ||
      adds_raw_unprintable(original.text, candidate))
    return CheckFailure::ReadersDiffer;
  const auto comments = scan_comments(candidate, *reloaded);
  if (comment_multiset(original.text, original.comments) != comment_multiset(candidate, comments))
    return CheckFailure::CommentChanged;
  if (stability == Stability::NotRequired)
    return CheckFailure::None;
  // A text without documents is its own formatted form when it is empty, or when it holds
  // comments (the formatter gives such a text back as it is).
  if (reloaded->empty())
    return candidate.empty() || !comments.empty() ? CheckFailure::None
                                                  : CheckFailure::NotIdempotent;
  if (!renders_as(candidate, *reloaded, comments, options, candidate))
    return CheckFailure::NotIdempotent;
  return CheckFailure::None;
}

CheckFailure check_whole(const CheckedOriginal& original, std::string_view candidate,
                         const YamlFormatOptions& options, Stability stability) {
  return check_loaded(original, candidate, yaml_parser::loader::load(candidate), options,
                      stability);
}

/// The offsets of the candidate's "---" lines, where it can be cut into pieces that each load
/// and lay out as they do within the whole: no such line can be inside a node. Empty when the
/// text must be checked whole: directives (they reach across the "---" that follows them) and
/// "\r" breaks (a line break of the pieces' own is "\n"). O(length of the text).
std::vector<std::uint32_t> document_cuts(std::string_view text) {
  std::vector<std::uint32_t> cuts;
  if (std::memchr(text.data(), '\r', text.size()) != nullptr)
    return {};
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '%')
      return {};
    if (is_marker_line(text, at, "---"))
      cuts.push_back(static_cast<std::uint32_t>(at));
    const void* nl = std::memchr(text.data() + at, '\n', text.size() - at);
    if (nl == nullptr)
      break;
    at = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
  }
  return cuts;
}

/// Whether every piece keeps every guarantee; false at the first doubt (the caller then asks
/// the whole check, which alone gives the verdict of a failure).
bool pieces_pass(const CheckedOriginal& original, std::string_view candidate,
                 const std::vector<std::uint32_t>& cuts, const YamlFormatOptions& options,
                 Stability stability) {
  // A piece before the last is followed by a document: its own final line break is always
  // there, whatever the options say of the text's.
  YamlFormatOptions inner = options;
  inner.insert_final_newline = true;
  // The next document's "---" after a piece: the layout before a document differs from the
  // layout at the end of the text (a blank line before it is kept, not dropped).
  constexpr std::string_view kNextDocument = "---\n";
  std::vector<std::string_view> comments;
  std::size_t next_document = 0;
  std::string piece;
  for (std::size_t k = 0; k <= cuts.size(); ++k) {
    const std::size_t begin = k == 0 ? 0 : cuts[k - 1];
    const std::size_t end = k == cuts.size() ? candidate.size() : cuts[k];
    if (end == begin)
      continue;
    const bool last = end == candidate.size();
    const std::string_view slice = candidate.substr(begin, end - begin);
    piece.assign(slice);
    if (!last)
      piece += kNextDocument;
    const auto loaded = yaml_parser::loader::load(piece);
    if (!loaded || (!last && loaded->empty()))
      return false;
    const std::size_t count = loaded->size() - (last ? 0 : 1);
    if (count > original.documents.size() - next_document)
      return false;
    for (std::size_t i = 0; i < count; ++i)
      if (!same_data(original.documents[next_document + i].root, (*loaded)[i].root) ||
          !readers_read_alike(original.documents[next_document + i].root, original.text,
                              (*loaded)[i].root, piece))
        return false;
    next_document += count;
    const auto found = scan_comments(piece, *loaded);
    // The piece's bytes are the slice's (the added "---" line holds no comment), so the texts
    // are read from the candidate itself and outlive the piece.
    for (const auto& c : found) {
      if (c.end > slice.size())
        return false;
      comments.push_back(slice.substr(c.start, c.end - c.start));
    }
    if (stability == Stability::Required &&
        !renders_as(piece, *loaded, found, last ? options : inner, piece))
      return false;
  }
  if (next_document != original.documents.size())
    return false;
  std::sort(comments.begin(), comments.end());
  return comments == comment_multiset(original.text, original.comments);
}

const Node::Scalar* plain_scalar(const Node& n) {
  const auto* s = n.get<Node::Scalar>();
  return s != nullptr && s->style.kind == yaml_parser::ScalarStyle::Plain ? s : nullptr;
}

bool led_by_colon(const Node& n) {
  const auto* s = plain_scalar(n);
  return s != nullptr && s->value.view().starts_with(':');
}

bool has_properties(const Node& n) {
  const auto* meta = n.meta();
  return meta != nullptr && (meta->anchor_loc || meta->tag_loc);
}

bool empty_plain(const Node& n) {
  const auto* s = plain_scalar(n);
  return s != nullptr && s->value.view().empty();
}

/// Nothing written at all: an empty plain scalar without properties.
bool bare_empty(const Node& n) { return empty_plain(n) && !has_properties(n); }

/// A single entry whose key is nothing written.
const Node::Mapping* empty_key_pair(const Node& n) {
  const auto* m = n.get<Node::Mapping>();
  return m != nullptr && m->entries.size() == 1 && bare_empty(m->entries[0].first) ? m : nullptr;
}

/// A plain "?x" is to libyaml in a flow collection the key indicator and then the tokens of
/// "x". Where "x" is a plain scalar to it too, it ends where this loader ends "?x", whatever
/// follows. Otherwise where its last token ends depends on what follows it in the text, which a
/// layout is free to change: a tag takes ":" and "?" in and must be followed by a blank or ",",
/// a lone "-" is an entry indicator before a blank, a quoted scalar may be followed by a ":"
/// that is then the value indicator, and so on.
bool question_led_read_otherwise(const Node& n) {
  const auto* s = plain_scalar(n);
  if (s == nullptr || !s->value.view().starts_with('?'))
    return false;
  const std::string_view rest = s->value.view().substr(1);
  if (rest.empty())
    return true;
  // "-" before a character that is no blank starts a plain scalar.
  if (rest[0] == '-')
    return rest.size() == 1 || rest[1] == ' ' || rest[1] == '\t';
  return yaml_parser::ascii::is_indicator(rest[0]);
}

/// Whether libyaml reads the keys, values and items of a flow collection as this loader does,
/// as far as their plain scalars led by its indicators go. libyaml takes a ":" that starts a
/// token in a flow collection for the value indicator, always: a plain ":x" is to it an
/// indicator and "x", read as this loader reads it nowhere. Where libyaml refuses the text,
/// the layout is free; left are the places it reads: a key (to it "{ ? :x }" is an empty key
/// of the value x, ":x" without the "?" refused), a value or item after properties ("[&a :x]"
/// is to it an anchored empty key of the value x) and a value of an empty "?" key ("[? : :y]"
/// holds y). An entry "? ," with nothing in it takes to libyaml the ": x" after it as its value
/// ("[? , : x]" is one pair to it, two to this loader).
bool flow_children_read_alike(const Node& collection) {
  if (const auto* m = collection.get<Node::Mapping>()) {
    for (const auto& [k, v] : m->entries) {
      if (led_by_colon(k) || question_led_read_otherwise(k) || question_led_read_otherwise(v))
        return false;
      if (led_by_colon(v) && (has_properties(v) || empty_plain(k)))
        return false;
    }
  } else if (const auto* q = collection.get<Node::Sequence>()) {
    for (std::size_t i = 0; i < q->items.size(); ++i) {
      const Node& item = q->items[i];
      if (led_by_colon(item) || question_led_read_otherwise(item))
        return false;
      if (i == 0 || empty_key_pair(item) == nullptr)
        continue;
      if (const auto* before = empty_key_pair(q->items[i - 1]);
          before != nullptr && bare_empty(before->entries[0].second))
        return false;
    }
  }
  return true;
}

} // namespace

bool text_read_alike(std::string_view text, const std::vector<yaml_parser::Document>& documents) {
  // Nearly every text holds none of these: one pass over the bytes says so.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.size() > 1 && text.find(kBom, 1) != std::string_view::npos)
    return false;
  // A document that is a block scalar may hold content at the left margin in YAML 1.2;
  // libyaml wants it indented, and takes such lines for comments or refuses them.
  for (const auto& d : documents) {
    const auto* s = d.root.get<Node::Scalar>();
    if (s == nullptr || !s->style.is_block() || s->loc.end > text.size())
      continue;
    const std::string_view body = text.substr(s->loc.start, s->loc.end - s->loc.start);
    for (std::size_t at = body.find_first_of("\r\n"); at != std::string_view::npos;) {
      at = body.find_first_not_of("\r\n", at);
      if (at == std::string_view::npos)
        break;
      const std::size_t end = std::min(body.find_first_of("\r\n", at), body.size());
      const std::string_view line = body.substr(at, end - at);
      if (line.find_first_not_of(" \t") != std::string_view::npos) {
        if (line[0] != ' ')
          return false;
        break;
      }
      at = end;
    }
  }
  const bool raw_breaks = scalar_render::holds_raw_unicode_break(text);
  const bool colon_led = scalar_render::may_start_plain_with_colon(text);
  // "#" is looked for rather than ":#": a text holds far fewer of them than colons.
  const bool comment_led = [&] {
    for (std::size_t at = text.find('#', 1); at != std::string_view::npos;
         at = text.find('#', at + 1))
      if (text[at - 1] == '?' || text[at - 1] == ':')
        return true;
    return false;
  }();
  // One search a character: a search for any of a set steps byte by byte.
  const auto holds = [&](char c) { return text.find(c) != std::string_view::npos; };
  // Flow collections are looked at where an indicator may start a plain scalar or an entry.
  const bool flow_indicators = colon_led || holds('?');
  // Without an anchor, an alias, a tag, a raw break or such an indicator there is nothing to
  // look for in the tree.
  if (!raw_breaks && !comment_led && !flow_indicators && !holds('&') && !holds('*') && !holds('!'))
    return true;
  // An empty plain scalar whose anchor or tag starts its line: this loader gives the property
  // to the empty node, libyaml to the node that follows it. Each property is looked at on its
  // own: in "a: !t" followed by a line "&k b: 1" the tag stays with the empty value to libyaml
  // too, but the anchor goes to the key.
  const auto starts_line = [&](std::uint32_t at) {
    if (at >= text.size())
      return false;
    const std::size_t line = text.find_last_of("\r\n", at == 0 ? 0 : at - 1);
    const std::size_t from = line == std::string_view::npos || at == 0 ? 0 : line + 1;
    return text.substr(from, at - from).find_first_not_of(" \t") == std::string_view::npos;
  };
  const auto line_start_property = [&](const Node& n) {
    const auto* meta = n.meta();
    if (meta == nullptr || !empty_plain(n))
      return false;
    return (meta->anchor_loc && starts_line(meta->anchor_loc->start)) ||
           (meta->tag_loc && starts_line(meta->tag_loc->start));
  };
  // libyaml ends an anchor or alias name at any of these, and reads what follows as more
  // tokens ("&a: x" anchors an empty key of the value x there).
  const auto name_split = [](std::string_view name) {
    return name.find_first_of(":?%@`") != std::string_view::npos;
  };
  // Each raw break must lie in a quoted scalar that stands on one line.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> quoted;
  // Each node with whether it stands inside a flow collection.
  std::vector<std::pair<const Node*, bool>> stack;
  for (const auto& d : documents)
    stack.emplace_back(&d.root, false);
  while (!stack.empty()) {
    const auto [n, in_flow] = stack.back();
    stack.pop_back();
    if (const auto* a = n->get<Node::Alias>()) {
      if (name_split(a->name.view()))
        return false;
      continue;
    }
    if (const auto* meta = n->meta(); meta != nullptr && meta->anchor && name_split(*meta->anchor))
      return false;
    if (line_start_property(*n))
      return false;
    if (const auto* s = n->get<Node::Scalar>()) {
      // A plain "?#x" or ":#x": in a flow collection libyaml reads the indicator and then a
      // comment to the line's end, so a layout that joins lines hides what follows in it.
      if (comment_led && plain_scalar(*n) != nullptr &&
          (s->value.view().starts_with("?#") || s->value.view().starts_with(":#")))
        return false;
      if (raw_breaks && quoted_style(*s)) {
        const std::string_view line = quoted_line(text, *s);
        const std::size_t close = line.find_last_of(line.empty() ? '"' : line[0]);
        if (close != std::string_view::npos && close > 0)
          quoted.emplace_back(s->loc.start, s->loc.start + static_cast<std::uint32_t>(close));
      }
    } else if (const auto* m = n->get<Node::Mapping>()) {
      const bool flow = in_flow || m->style == yaml_parser::CollectionStyle::Flow;
      if (flow && flow_indicators && !flow_children_read_alike(*n))
        return false;
      for (const auto& [k, v] : m->entries) {
        stack.emplace_back(&k, flow);
        stack.emplace_back(&v, flow);
      }
    } else if (const auto* q = n->get<Node::Sequence>()) {
      const bool flow = in_flow || q->style == yaml_parser::CollectionStyle::Flow;
      if (flow && flow_indicators && !flow_children_read_alike(*n))
        return false;
      for (const auto& item : q->items)
        stack.emplace_back(&item, flow);
    }
  }
  if (!raw_breaks)
    return true;
  std::sort(quoted.begin(), quoted.end());
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const std::size_t len = scalar_render::holds_raw_unicode_break(text.substr(i, 2))   ? 2
                            : scalar_render::holds_raw_unicode_break(text.substr(i, 3)) ? 3
                                                                                        : 0;
    if (len == 0)
      continue;
    const auto at = static_cast<std::uint32_t>(i);
    auto it = std::upper_bound(quoted.begin(), quoted.end(),
                               std::pair<std::uint32_t, std::uint32_t>{at, 0xFFFFFFFFu});
    if (it == quoted.begin() || std::prev(it)->second <= at)
      return false;
    i += len - 1;
  }
  return true;
}

CheckFailure check_candidate_by_document(const CheckedOriginal& original,
                                         std::string_view candidate,
                                         const YamlFormatOptions& options, Stability stability) {
  if (!original.read_alike || adds_raw_unprintable(original.text, candidate))
    return check_whole(original, candidate, options, stability);
  const auto cuts = document_cuts(candidate);
  // A piece that fails is not the verdict: the whole check confirms the failure and names it.
  if (cuts.empty() || (cuts.size() == 1 && cuts.front() == 0) ||
      !pieces_pass(original, candidate, cuts, options, stability))
    return check_whole(original, candidate, options, stability);
  return CheckFailure::None;
}

CheckFailure check_candidate(const CheckedOriginal& original, std::string_view candidate,
                             const YamlFormatOptions& options, Stability stability) {
  if (candidate.size() >= kCheckByDocumentFromBytes)
    return check_candidate_by_document(original, candidate, options, stability);
  return check_whole(original, candidate, options, stability);
}

CheckFailure check_candidate(const CheckedOriginal& original,
                             const std::shared_ptr<const std::string>& candidate,
                             const YamlFormatOptions& options, Stability stability) {
  if (candidate->size() >= kCheckByDocumentFromBytes)
    return check_candidate_by_document(original, *candidate, options, stability);
  return check_loaded(
      original, *candidate,
      yaml_parser::Loader{}.load(std::make_shared<const yaml_parser::LineIndex>(candidate)),
      options, stability);
}

CheckFailure check_candidate(std::string_view original, std::string_view candidate,
                             const YamlFormatOptions& options, Stability stability) {
  auto loaded = yaml_parser::loader::load(original);
  if (!loaded)
    return candidate == original ? CheckFailure::None : CheckFailure::DoesNotLoad;
  const auto comments = scan_comments(original, *loaded);
  if (options.remove_duplicate_keys)
    for (auto& d : *loaded)
      remove_duplicate_keys(d.root);
  const bool read_alike = text_read_alike(original, *loaded);
  return check_candidate(CheckedOriginal{original, *loaded, comments, read_alike}, candidate,
                         options, stability);
}

} // namespace editing::formatter
