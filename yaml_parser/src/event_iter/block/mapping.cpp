// Block mappings: the step for a key line ("? ", ": " or an implicit key), which closes deeper
// collections, opens a mapping, supplies the empty keys and values that missing nodes imply, or
// takes the key and pushes the value back as a line of its own; and the phase bookkeeping after a
// node. Also the line helpers shared with the sequence handler (mapping.hpp).
#include "event_iter/block/mapping.hpp"

#include "chars/chars.hpp"
#include "event_iter/line_mapping.hpp"
#include "event_iter/state.hpp"
#include "lexer/plain/plain.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace yaml_parser {

namespace event_iter::block {

Pos pos_in_line(const Line& line, std::size_t at) {
  return Pos{line.offset + at, line.pos.line, line.pos.column + pos::column_at(line.content, at)};
}

Line rest_of_line(const Line& line, std::size_t at, std::size_t indent) {
  const Pos pos = pos_in_line(line, at);
  return Line{line.content.substr(at), pos.byte_offset, indent, pos, line.break_kind};
}

std::optional<Error> check_tab_after_indicator(const Line& line, std::size_t at) {
  const std::string_view after = line.content.substr(at + 1);
  const std::size_t blanks = count_blanks(after);
  if (after.substr(0, blanks).find('\t') == std::string_view::npos)
    return std::nullopt;
  if (!line_mapping::is_tab_indented_block_indicator(after.substr(blanks)))
    return std::nullopt;
  return Error{"tab character is not valid block indentation", line.pos, ErrorKind::Syntax};
}

std::optional<Error> queue_line_comment(EventIter& it, const Line& line, std::size_t hash) {
  // Read as a comment line of its own, so it gets the same checks as any other comment.
  it.lexer.prepend_inline_line(rest_of_line(line, hash, line.indent));
  auto scanned = it.lexer.try_consume_comment(yaml_parser::max_comment_bytes);
  if (auto* error = std::get_if<Error>(&scanned)) {
    it.lexer.consume_line(); // the comment goes with its line
    it.state = IterState::Done;
    return std::move(*error);
  }
  if (auto* comment = std::get_if<CommentToken>(&scanned)) {
    it.queue.emplace_back(Event{Event::Comment{comment->text}}, comment->span);
  }
  return std::nullopt;
}

std::optional<Line> next_content_line(const LineBuffer& buf) {
  const auto holds_content = [](const Line& line) {
    const std::size_t first = lines::first_non_blank(line.content);
    return first < line.content.size() && line.content[first] != '#';
  };
  for (const Line& line : buf.lookahead) {
    if (holds_content(line))
      return line;
  }
  if (!buf.primed)
    return std::nullopt;
  if (holds_content(*buf.primed))
    return buf.primed;
  std::string_view text = buf.rest;
  Pos at = buf.rest_pos;
  while (auto scanned = lines::scan_line(text, at, buf.has_cr)) {
    if (holds_content(scanned->first))
      return scanned->first;
    text = scanned->second;
    at = lines::pos_after_line(scanned->first);
  }
  return std::nullopt;
}

bool is_value_indicator_at(std::string_view content, std::size_t i) {
  if (i >= content.size() || content[i] != ':')
    return false;
  if (i + 1 == content.size())
    return true;
  return ascii::is_blank_or_break(content[i + 1]);
}

// Whether an inline value (the text after "key: ") would open a block collection on the key's
// line: an implicit key (plain, quoted or a flow collection) or a "- " entry, also after node
// properties and after an alias (which an alias-key ":" would turn into a mapping).
// Asks through `it`, whose memo then holds the answer for the value line read next.
bool opens_block_collection(EventIter& it, std::string_view value) {
  while (!value.empty()) {
    if (it.value_indicator_offset(value))
      return true;
    const char c = value[0];
    // A "- " entry or a "? " key opens a compact collection only after "-", "?" or an explicit
    // ":" line (YAML 1.2 s-l+block-indented); an implicit key's value cannot be one.
    if ((c == '-' || c == '?') && (value.size() == 1 || is_blank(value[1])))
      return true;
    if (c == '[' || c == '{')
      return line_mapping::starts_with_flow_collection_key(value);
    if (c != '&' && c != '!' && c != '*')
      return false;
    std::size_t i = 1;
    while (i < value.size() && !is_blank(value[i]))
      ++i;
    value.remove_prefix(i + count_blanks(value.substr(i)));
    if (c == '*' && is_value_indicator_at(value, 0))
      return true;
  }
  return false;
}

} // namespace event_iter::block

namespace {

namespace blk = event_iter::block;
namespace lm = event_iter::line_mapping;

bool is_explicit_key(std::string_view s) {
  if (s.empty() || s[0] != '?')
    return false;
  if (s.size() == 1)
    return true;
  return ascii::is_blank_or_break(s[1]);
}

std::size_t saturating_next(std::size_t column) {
  return column == std::numeric_limits<std::size_t>::max() ? column : column + 1;
}

// Checks a plain key text the way the plain scanner checks a scalar: a key may not hide a
// character that no plain scalar may hold. `s` is the line from the key on, `w` the key's byte
// length without trailing blanks.
std::optional<Error> check_plain_key(EventIter& it, const Line& line, std::size_t m,
                                     std::string_view s, std::size_t w) {
  std::size_t stop = 0;
  if (lexer::plain::ns_plain_first_block(utf8::decode(s, 0).code_point, s)) {
    stop = it.plain_line_length(s); // the line's dispatch scanned it already
    if (stop >= w)
      return std::nullopt;
    stop += blk::count_blanks(s.substr(stop));
  }
  const auto [c, len] = utf8::decode(s, stop);
  const Pos at = blk::pos_in_line(line, m + stop);
  if (c == 0 || c == 0xFEFF) {
    return Error{"invalid character " + chars::code_point_text(c) + " in plain scalar", at,
                 ErrorKind::InvalidCharacter};
  }
  if (chars::find_non_c_printable(s.substr(stop, len))) {
    return Error{chars::non_printable_error_message(c, "plain scalar"), at,
                 ErrorKind::InvalidCharacter};
  }
  return Error{"unexpected content after plain scalar", at, ErrorKind::Syntax};
}

// Properties written on the line in front of its content: they go to the line's own node.
bool inline_properties_pending(const EventIter& it) {
  return (it.pending_anchor && it.pending_anchor->state == PropertyState::Inline) ||
         (it.pending_tag && it.pending_tag->state == PropertyState::Inline);
}

// Where a node that begins at byte `at` begins with the properties written in front of it on its
// line: an implicit key's limit counts them as its text.
std::size_t start_with_inline_properties(const EventIter& it, std::size_t at) {
  if (it.pending_anchor && it.pending_anchor->state == PropertyState::Inline)
    at = std::min<std::size_t>(at, it.pending_anchor->span.start);
  if (it.pending_tag && it.pending_tag->state == PropertyState::Inline)
    at = std::min<std::size_t>(at, it.pending_tag->span.start);
  return at;
}

// Whether the next line is the ":" of the mapping's last key: the ":" of a complete "?" key, or
// the rest of a flow or alias key's own line (pushed back in front of the text). Any other ":"
// line comes after the key's ":" and begins a new entry, and so does a ":" after properties on
// its line: it is the indicator of the empty key those properties belong to.
bool takes_value_indicator_line(const EventIter& it, const CollectionEntry& top) {
  return top.awaits_indicator && !inline_properties_pending(it) && it.is_value_indicator_line();
}

} // namespace

Error EventIter::fail_block(std::string message, Pos at) {
  state = IterState::Done;
  return Error{std::move(message), at, ErrorKind::Syntax};
}

bool EventIter::is_value_indicator_line() const {
  const Line* line = lexer.buf.peek_next();
  if (!line)
    return false;
  return blk::is_value_indicator_at(line->content, lines::count_indent(line->content));
}

std::optional<std::size_t> EventIter::value_indicator_offset(std::string_view t) {
  if (t.data() != indicator_memo_data_ || t.size() != indicator_memo_size_ || t.empty()) {
    indicator_memo_ = find_value_indicator(t);
    indicator_memo_data_ = t.data();
    indicator_memo_size_ = t.size();
  }
  return indicator_memo_;
}

std::size_t EventIter::plain_line_length(std::string_view t) {
  if (t.data() != plain_memo_data_ || t.size() != plain_memo_size_) {
    // `t` lies in the text, so the scan may read on to the text's end.
    const char* const text_end = text.data() + text.size();
    const bool inside = t.data() >= text.data() && t.data() + t.size() <= text_end;
    plain_memo_length_ = lexer::plain::scan_plain_line_block_in(
                             t, inside ? static_cast<std::size_t>(text_end - t.data()) : t.size())
                             .size();
    plain_memo_data_ = t.data();
    plain_memo_size_ = t.size();
  }
  return plain_memo_length_;
}

std::optional<std::size_t> EventIter::find_value_indicator(std::string_view t) {
  // A line that starts like a plain scalar: the scan of its text (which the key check and the
  // scalar scanner need anyway) stops at the first ": " or " #", unless a character that no
  // plain scalar holds stops it first; then the general search decides.
  const auto first = static_cast<unsigned char>(t[0]);
  if (first < 0x80 && lexer::plain::ns_plain_first_block(first, t)) {
    std::size_t k = plain_line_length(t);
    k += blk::count_blanks(t.substr(k));
    if (k == t.size())
      return std::nullopt;
    if (blk::is_value_indicator_at(t, k))
      return k;
    // The scan stops at "#" only after a blank: a comment, before any ": ".
    if (t[k] == '#')
      return std::nullopt;
  }
  return lm::find_value_indicator_offset(t);
}

void EventIter::advance_mapping_to_value() {
  explicit_key_content = false;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (it->kind != CollectionKind::Mapping)
      continue;
    it->awaits_indicator = explicit_key_indent == it->indent;
    if (it->awaits_indicator)
      clear_explicit_key();
    it->phase = 1;
    it->has_entry = 1;
    return;
  }
}

void EventIter::tick_mapping_phase_after_scalar() {
  explicit_key_content = false;
  if (stack.empty())
    return;
  CollectionEntry& top = stack.back();
  const bool explicit_key_done = explicit_key_indent && top.kind == CollectionKind::Mapping &&
                                 top.phase == 0 && top.indent == *explicit_key_indent;
  if (explicit_key_done)
    clear_explicit_key();
  if (top.kind == CollectionKind::Sequence) {
    top.phase = 1;
  } else if (top.phase == 0) {
    top.has_entry = 1;
    top.phase = 1;
    top.awaits_indicator = explicit_key_done;
  } else {
    top.phase = 0;
  }
}

std::optional<Error> EventIter::handle_mapping_entry(std::size_t indent, Pos start_pos) {
  const std::size_t eff = inline_mapping_indent.value_or(indent);
  KeyLine where = KeyLine::Settled;
  if (auto error = settle_key_line(indent, eff, start_pos, where))
    return error;
  if (where == KeyLine::Settled)
    return std::nullopt;
  if (where == KeyLine::OpensMapping)
    return open_block_mapping(eff, start_pos);
  const Line line = *lexer.buf.peek_next();
  const std::size_t m = lines::count_indent(line.content);
  if (is_explicit_key(line.content.substr(m)) && line.content.size() > m + 1) {
    if (auto error = blk::check_tab_after_indicator(line, m)) {
      lexer.consume_line();
      state = IterState::Done;
      return error;
    }
  }
  return consume_mapping_entry(indent, eff);
}

void EventIter::push_empty_node_before_line(std::uint32_t at) {
  // Properties that stood on lines of their own belong to the empty node; those written on this
  // line belong to the line's own node.
  std::optional<PendingAnchor> keep_anchor;
  std::optional<PendingTag> keep_tag;
  if (pending_anchor && pending_anchor->state == PropertyState::Inline) {
    keep_anchor = std::move(pending_anchor);
    pending_anchor.reset();
  }
  if (pending_tag && pending_tag->state == PropertyState::Inline) {
    keep_tag = std::move(pending_tag);
    pending_tag.reset();
  }
  push_empty_scalar_with_pending_properties(at, at);
  pending_anchor = std::move(keep_anchor);
  pending_tag = std::move(keep_tag);
}

bool EventIter::ends_sequence_at_parent_key(std::size_t column) const {
  const std::size_t n = stack.size();
  return n >= 2 && stack[n - 1].kind == CollectionKind::Sequence && stack[n - 1].indent == column &&
         stack[n - 2].kind == CollectionKind::Mapping && stack[n - 2].indent == column;
}

void EventIter::end_sequence_at_parent_key(std::uint32_t here) {
  // A sequence written at its parent key's indentation ends at the parent's next key. A
  // property line left over for its last entry becomes that entry's node, as at any close.
  if ((pending_anchor && pending_anchor->state == PropertyState::Standalone) ||
      (pending_tag && pending_tag->state == PropertyState::Standalone)) {
    push_empty_scalar_with_pending_properties(here, here);
  }
  stack.pop_back();
  queue.emplace_back(Event{Event::SequenceEnd{}}, Span{here, here});
  CollectionEntry& parent = stack.back();
  if (explicit_key_indent == parent.indent) {
    parent.phase = 1;
    parent.has_entry = 1;
    parent.awaits_indicator = 1;
    clear_explicit_key();
  } else {
    parent.phase = 0;
  }
}

std::optional<Error> EventIter::settle_key_line(std::size_t indent, std::size_t eff, Pos start_pos,
                                                KeyLine& where) {
  where = KeyLine::Settled;
  const std::uint32_t here = blk::offset32(lexer.current_pos.byte_offset);

  // Deeper collections end here; the line comes back once their ends are delivered.
  const bool had_open = !stack.empty();
  close_collections_at_or_above(saturating_next(eff), here);
  if (!queue.empty()) {
    // Closing the last open collection completes the root: nothing may follow it.
    if (had_open && stack.empty())
      root_complete = true;
    return std::nullopt;
  }

  enum class Next { MissingValue, ValueLine, KeyLine, OpenMapping };
  Next next = Next::OpenMapping;
  if (!stack.empty()) {
    CollectionEntry& top = stack.back();
    if (top.kind == CollectionKind::Mapping && top.indent == eff) {
      if (explicit_key_indent == eff) {
        if (is_value_indicator_line() && !inline_properties_pending(*this)) {
          next = Next::ValueLine;
        } else if (top.phase == 1) {
          next = Next::MissingValue;
        } else {
          // A "?" without key content, followed by another key: its key is empty.
          push_empty_node_before_line(here);
          advance_mapping_to_value();
          return std::nullopt;
        }
      } else if (top.phase == 0) {
        next = Next::KeyLine;
      } else if (takes_value_indicator_line(*this, top)) {
        next = Next::ValueLine;
      } else {
        // After an implicit key (or a ":" line) with an empty value, a ":" line starts the next
        // entry, whose key is empty, exactly as it does after a key with a value.
        next = Next::MissingValue;
      }
    } else if (top.kind == CollectionKind::Mapping) {
      // Deeper than a mapping that awaits a key, a line can only be the content of an open "?"
      // key. A ":" line there would open a mapping as a key no "?" introduced; properties
      // written before it change nothing (they would only go to that mapping).
      if (top.phase == 0 && top.has_entry && explicit_key_indent != top.indent) {
        return fail_block("wrong indentation: mapping key is more indented than the enclosing "
                          "mapping",
                          start_pos);
      }
    } else if (ends_sequence_at_parent_key(eff)) {
      end_sequence_at_parent_key(here);
      return std::nullopt;
    } else if (top.indent == eff) {
      return fail_block("invalid mapping entry at block sequence indent level: expected '- '",
                        start_pos);
    } else if (top.phase == 1) {
      // The entry already has its node: a deeper key would give the sequence an entry that no
      // "-" introduced.
      return fail_block("block sequence entry at wrong indentation level", start_pos);
    }
  }

  switch (next) {
  case Next::MissingValue:
    // A new key follows a key that got no value.
    push_empty_node_before_line(here);
    stack.back().phase = 0;
    return std::nullopt;
  case Next::ValueLine: {
    CollectionEntry& top = stack.back();
    if (top.phase == 0) {
      // The explicit key had no content: its key is empty.
      push_empty_scalar_with_pending_properties(here, here);
      advance_mapping_to_value();
      return std::nullopt;
    }
    return consume_explicit_value_line(indent);
  }
  case Next::KeyLine:
    where = KeyLine::KeyOfTop;
    return std::nullopt;
  case Next::OpenMapping:
    break;
  }
  where = KeyLine::OpensMapping;
  return std::nullopt;
}

std::optional<Error> EventIter::open_block_mapping(std::size_t eff, Pos start_pos) {
  if (!stack.empty() && is_value_indicator_line()) {
    const CollectionEntry& top = stack.back();
    if (top.kind == CollectionKind::Mapping && top.phase == 1 && top.indent <= eff &&
        takes_value_indicator_line(*this, top)) {
      // A line of its own (it starts in column 0; the rest of a key's line does not) gives a
      // "?" key its ":" only at the mapping's indentation: deeper, no reader takes it for the
      // key's and the text is not YAML.
      if (top.indent < eff && lexer.buf.peek_next()->pos.column == 0) {
        return fail_block("wrong indentation: the ':' of a '?' key must be level with the '?'",
                          start_pos);
      }
      // The ":" after a flow or alias key, on the rest of the key's line. After a key that
      // already had its ":" the line opens the mapping that is the key's value.
      return consume_explicit_value_line(top.indent);
    }
  }
  if (stack.size() >= max_open_collections) {
    return fail_block("collection nesting depth exceeds limit", start_pos);
  }
  if (!stack.empty() && stack.back().kind == CollectionKind::Sequence)
    stack.back().phase = 1;
  stack.push_back(CollectionEntry{CollectionKind::Mapping, 0, 0, eff});

  // Reserved collection properties first; a pending one only when it stood on its own line
  // (written on this line, it belongs to the first key).
  auto meta = take_collection_meta(true);
  const std::uint32_t at = blk::offset32(start_pos.byte_offset);
  queue.emplace_back(Event{Event::MappingStart{std::move(meta), CollectionStyle::Block}},
                     Span{at, at});
  return std::nullopt;
}

std::optional<Error> EventIter::consume_mapping_entry(std::size_t indent, std::size_t eff) {
  inline_mapping_indent.reset();
  const Line* next = lexer.buf.peek_next();
  if (!next)
    return fail_block("consume_mapping_entry called without a pending line", lexer.current_pos);
  const Line line = *next;
  const std::string_view content = line.content;
  const std::size_t m = lines::count_indent(content);
  const std::string_view s = content.substr(m);
  const std::size_t b0 = line.pos.byte_offset + m;
  const std::size_t c0 = line.pos.column + m;

  if (is_explicit_key(s)) {
    lexer.consume_line();
    const std::size_t blanks = blk::count_blanks(s.substr(1));
    const std::size_t j = 1 + blanks; // within `s`
    if (j < s.size() && s[j] == '#') {
      if (auto error = blk::queue_line_comment(*this, line, m + j))
        return error;
    } else if (j < s.size()) {
      lexer.prepend_inline_line(blk::rest_of_line(line, m + j, indent + j));
    }
    // A "?" key inside the key of an outer "?": the outer one opens again when this one ends.
    if (explicit_key_indent && *explicit_key_indent != eff)
      outer_explicit_keys.push_back(*explicit_key_indent);
    explicit_key_indent = eff;
    explicit_key_content = true;
    return std::nullopt;
  }

  const auto k = value_indicator_offset(s);
  if (!k) {
    return fail_block("consume_mapping_entry: implicit key line has no value indicator", line.pos);
  }
  const std::string_view key_part = s.substr(0, *k);
  const std::size_t key_chars = pos::count_chars(key_part);
  const std::size_t key_start = start_with_inline_properties(*this, b0);
  if (lm::exceeds_implicit_key_limit(text.substr(key_start, b0 + *k - key_start))) {
    lexer.consume_line();
    return fail_block(lm::block_key_too_long, Pos{b0 + *k, line.pos.line, c0 + key_chars});
  }
  std::size_t w = key_part.size();
  while (w > 0 && blk::is_blank(key_part[w - 1]))
    --w;
  const std::string_view key_text = key_part.substr(0, w);
  const std::string_view value_rest = s.substr(*k + 1);
  const std::size_t x = blk::count_blanks(value_rest);

  lexer.consume_line();
  MaybeOwnedText key_value = MaybeOwnedText::of_view(key_text);
  ScalarStyle style = ScalarStyle::Plain;
  if (w > 0 && (key_text[0] == '"' || key_text[0] == '\'')) {
    const bool double_quoted = key_text[0] == '"';
    lexer.prepend_inline_line(Line{key_text, b0, m, Pos{b0, line.pos.line, c0}, line.break_kind});
    auto scanned = double_quoted ? lexer.try_consume_double_quoted(false, 0)
                                 : lexer.try_consume_single_quoted(0);
    // What followed the closing quote within the key; never left for a later scalar to see.
    const std::optional<QuotedTail> tail = std::move(lexer.quoted_tail);
    lexer.quoted_tail.reset();
    if (auto* error = std::get_if<Error>(&scanned)) {
      state = IterState::Done;
      return std::move(*error);
    }
    auto* token = std::get_if<ScalarToken>(&scanned);
    if (!token) {
      return fail_block(double_quoted ? "double-quoted key could not be parsed"
                                      : "single-quoted key could not be parsed",
                        Pos{b0, line.pos.line, c0});
    }
    if (tail && blk::count_blanks(tail->text) < tail->text.size()) {
      return fail_block("unexpected content after quoted scalar", tail->pos);
    }
    key_value = std::move(token->value);
    style = double_quoted ? ScalarStyle::DoubleQuoted : ScalarStyle::SingleQuoted;
  } else if (w > 0) {
    if (auto error = check_plain_key(*this, line, m, s, w)) {
      state = IterState::Done;
      return error;
    }
  }

  bool comment = false;
  std::optional<std::size_t> one_line_value; // see `one_line_plain_value`
  std::size_t value_comment = std::string_view::npos;
  if (x < value_rest.size()) {
    const std::string_view value = value_rest.substr(x);
    const std::size_t value_at = m + *k + 1 + x; // within the content
    if (value[0] == '#') {
      comment = true;
    } else {
      if (blk::opens_block_collection(*this, value)) {
        return fail_block("block node cannot appear as inline value; use a new line or a flow node",
                          Pos{b0 + *k + 1 + x, line.pos.line, c0 + key_chars + 1 + x});
      }
      if (const std::size_t length = one_line_plain_value(value, value_comment))
        one_line_value = length;
      if (!one_line_value) {
        // The value's column follows from the key's, counted above: no second count of the line.
        const Pos value_pos{b0 + *k + 1 + x, line.pos.line, c0 + key_chars + 1 + x};
        lexer.prepend_inline_line(Line{line.content.substr(value_at), value_pos.byte_offset,
                                       indent + key_chars + 1 + x, value_pos, line.break_kind});
      }
    }
  }

  queue.emplace_back(Event{Event::Scalar{std::move(key_value), take_pending_meta(), style}},
                     Span{blk::offset32(b0), blk::offset32(b0 + w)});
  if (comment) {
    if (auto error = blk::queue_line_comment(*this, line, m + *k + 1 + x))
      return error;
  }
  advance_mapping_to_value();
  if (one_line_value) {
    if (!pending_anchor && !pending_tag && !collection_anchor && !collection_tag) {
      // The value is complete: the step that would read it as a line of its own would queue
      // exactly this scalar.
      const std::size_t value_start = b0 + *k + 1 + x;
      queue.emplace_back(
          Event{Event::Scalar{MaybeOwnedText::of_view(value_rest.substr(x, *one_line_value)),
                              nullptr, ScalarStyle::Plain}},
          Span{blk::offset32(value_start), blk::offset32(value_start + *one_line_value)});
      tick_mapping_phase_after_scalar();
      if (value_comment != std::string_view::npos) {
        const std::string_view value = value_rest.substr(x);
        queue.emplace_event(Span{blk::offset32(value_start + value_comment),
                                 blk::offset32(value_start + value.size())},
                            Event::Comment{value.substr(value_comment + 1)});
      }
      // As after reading the value's line: a quoted key moved the position back to its end.
      lexer.current_pos = lines::pos_after_line(line);
    } else {
      // Properties left for the value: the ordinary step reads it.
      const Pos value_pos{b0 + *k + 1 + x, line.pos.line, c0 + key_chars + 1 + x};
      lexer.prepend_inline_line(Line{value_rest.substr(x), value_pos.byte_offset,
                                     indent + key_chars + 1 + x, value_pos, line.break_kind});
    }
  }
  return std::nullopt;
}

std::size_t EventIter::one_line_plain_value(std::string_view value, std::size_t& comment) {
  comment = std::string_view::npos;
  // Only what the plain scanner would take without a word: no scalar on the "---" line waiting,
  // no comment to hand on, an ASCII first character, text up to blanks and the line's end.
  if (lexer.inline_scalar || lexer.pending_comment || stack.empty() ||
      stack.back().kind != CollectionKind::Mapping) {
    return 0;
  }
  const auto first = static_cast<unsigned char>(value[0]);
  if (first >= 0x80 || !lexer::plain::ns_plain_first_block(first, value))
    return 0;
  const std::size_t length = plain_line_length(value);
  if (length == 0)
    return 0;
  const std::size_t after = length + blk::count_blanks(value.substr(length));
  if (after < value.size()) {
    // The plain scan stops before text only at a "#" after a blank: a comment, which ends the
    // scalar on this line. Its characters need no look in a text that is all printable.
    if (value[after] != '#' || after == length || !lexer.all_printable)
      return 0;
    comment = after;
    return length;
  }
  // No continuation line may follow: the next line is not blank and the scanner would stop at it
  // (it is at most as indented as the mapping, or a marker line).
  const Line* next = lexer.buf.peek_next();
  if (!next)
    return length;
  const std::string_view content = next->content;
  if (lines::first_non_blank(content) == content.size())
    return 0;
  if (content.size() >= 3 && (content[0] == '-' || content[0] == '.') && content[1] == content[0] &&
      content[2] == content[0] && (content.size() == 3 || blk::is_blank(content[3]))) {
    return length;
  }
  const std::size_t parent = stack.back().indent;
  if (parent != 0)
    return next->indent <= parent ? length : 0;
  return next->indent == 0 && content[0] != '\t' ? length : 0;
}

std::optional<Error> EventIter::consume_explicit_value_line(std::size_t base_indent) {
  const Line* next = lexer.buf.peek_next();
  if (!next) {
    return fail_block("consume_explicit_value_line called without a pending line",
                      lexer.current_pos);
  }
  const Line line = *next;
  if (!stack.empty())
    stack.back().awaits_indicator = 0; // the ":" is here
  const std::size_t g = lines::count_indent(line.content);
  if (auto error = blk::check_tab_after_indicator(line, g)) {
    lexer.consume_line();
    state = IterState::Done;
    return error;
  }
  const std::size_t blanks = blk::count_blanks(line.content.substr(g + 1));
  const std::size_t j = g + 1 + blanks;
  lexer.consume_line();
  if (j < line.content.size() && line.content[j] != '#') {
    lexer.prepend_inline_line(blk::rest_of_line(line, j, base_indent + 1 + blanks));
    return std::nullopt;
  }
  if (j < line.content.size()) {
    if (auto error = blk::queue_line_comment(*this, line, j))
      return error;
  }
  advance_mapping_to_value();
  return std::nullopt;
}

} // namespace yaml_parser
