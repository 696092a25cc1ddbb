// Reads one flow collection ("[" or "{" and everything nested in it), however many lines it
// spans. Nesting is a stack of small frames, never recursion. The events go to the iterator's
// queue; a large collection hands them out in chunks: the scan stops once enough events are final
// and goes on where it stopped when the queue has been read, so the queue stays small however
// large the collection is. Until then (and for every collection that never grows that large) an
// error takes every event of the collection back out of the queue, so a failed collection leaves
// none behind.
#include "event_iter/flow.hpp"

#include "chars/chars.hpp"
#include "event_iter/block/mapping.hpp"
#include "event_iter/directive_scope.hpp"
#include "event_iter/line_mapping.hpp"
#include "event_iter/properties.hpp"
#include "lexer/plain/plain.hpp"
#include "lexer/quoted/quoted.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace yaml_parser {

namespace {

using event_iter::flow::FlowFrame;
using event_iter::flow::max_implicit_key_chars;
namespace props = event_iter::properties;

using ascii::is_blank;

std::uint32_t u32(std::size_t offset) { return static_cast<std::uint32_t>(offset); }

bool is_unicode_white(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Only white space in the Unicode sense: such a line cannot be mistaken for content.
bool is_white_only(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, len] = utf8::decode(text, i);
    if (!is_unicode_white(c))
      return false;
    i += len == 0 ? 1 : len;
  }
  return true;
}

// A document marker ("---" or "...") followed by nothing, a space or a tab.
bool starts_with_marker(std::string_view content) {
  if (content.size() < 3)
    return false;
  const std::string_view head = content.substr(0, 3);
  if (head != "---" && head != "...")
    return false;
  return content.size() == 3 || is_blank(content[3]);
}

// The character at `i` in the escaped form used by messages: inside single quotes, with the
// quote, the backslash and characters that cannot be shown written as escapes.
std::string quoted_char(std::string_view text, std::size_t i) {
  const auto [c, len] = utf8::decode(text, i);
  std::string out = "'";
  switch (c) {
  case '\t':
    out += "\\t";
    break;
  case '\n':
    out += "\\n";
    break;
  case '\r':
    out += "\\r";
    break;
  case '\0':
    out += "\\0";
    break;
  case '\'':
    out += "\\'";
    break;
  case '\\':
    out += "\\\\";
    break;
  default:
    if (c == ' ' || chars::is_ns_char(c)) {
      out += text.substr(i, len == 0 ? 1 : len);
    } else {
      out += "\\u{";
      ascii::append_hex(out, c);
      out += '}';
    }
  }
  out += '\'';
  return out;
}

// Everything that cannot start a plain scalar inside a flow collection, at `i` of `text`.
bool is_flow_indicator_start(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c == '-' || c == ':' || c == '?') {
    // These start a plain scalar before a safe character.
    if (i + 1 == text.size())
      return true;
    const char n = text[i + 1];
    return is_blank(n) || ascii::is_flow_indicator(n);
  }
  return ascii::is_indicator(c);
}

constexpr const char* unexpected_after = "unexpected content after flow collection";

Event::Scalar empty_scalar(std::unique_ptr<EventMeta> meta) {
  return Event::Scalar{MaybeOwnedText{}, std::move(meta), ScalarStyle::Plain};
}

} // namespace

namespace event_iter::flow {

// The reading of one collection: the frames, the collection's events at the back of the queue and
// the properties for the next node. Every failing member stores the error and answers false. It
// lives on the stack for a collection read in one step, and on the heap between the steps of a
// large one; the iterator is passed in at each step, since it may move in between.
class FlowScan {
public:
  /// Starts at the lexer's next line; nothing when the collection ended or the scan stopped to
  /// hand out its final events (`suspended()`), else the error (state Done).
  std::optional<Error> run(EventIter& it);
  /// Goes on after a stop, once the queue has been read.
  std::optional<Error> resume(EventIter& it);
  /// The scan stopped with the collection still open.
  bool suspended() const { return suspended_; }

private:
  /// The scan loop from the current position up to the outermost closing bracket, a stop or an
  /// error.
  std::optional<Error> scan();
  /// Leaves in the queue the events no later token can change, keeps the others aside, and
  /// answers true, when at least `release_events` events are final; else false, nothing changed.
  bool release();
  /// On the collection's first line: whether the rest of the line, from the scan position on,
  /// holds a ":" that could follow the outermost closing bracket as a block mapping's value
  /// indicator. O(length of the line) once per collection, O(1) after.
  bool could_close_as_key();

  // --- positions ---
  // The scan moves forward within a line, so the column is counted on from the last position
  // asked for: a long line with many nodes costs one pass, not one pass per node.
  Pos pos_at(std::size_t i) {
    if (i < column_index_)
      column_index_ = column_chars_ = 0;
    column_chars_ += pos::count_chars(line_.content.substr(column_index_, i - column_index_));
    column_index_ = i;
    return Pos{line_.offset + i, line_.pos.line, line_.pos.column + column_chars_};
  }
  void set_line(const Line& line) {
    line_ = line;
    column_index_ = column_chars_ = 0;
  }
  std::size_t off(std::size_t i) const { return line_.offset + i; }

  bool fail(std::string message, Pos at) {
    error_ = Error{std::move(message), at, ErrorKind::Syntax};
    return false;
  }
  bool fail_with(Error error) {
    error_ = std::move(error);
    return false;
  }

  /// Queues the event of kind `alternative` (`Event::Scalar`, `Event::MappingEnd`, ...), built
  /// in its slot: no whole `Event` is made first and moved twice.
  template <class T> void emit(T&& alternative, Span span) {
    it_->queue.emplace_event(span, std::forward<T>(alternative));
  }
  void emit_in_front(Event event, Span span) {
    it_->queue.insert(base_ + front_inserted_++, EventItem{std::move(event), span});
  }
  // Sets `state` to Done and takes back every event of the failed collection.
  Error abandon() {
    it_->state = IterState::Done;
    it_->queue.truncate(base_);
    return std::move(*error_);
  }

  FlowFrame* top() { return frames_.empty() ? nullptr : &frames_.back(); }
  static bool is_seq(const FlowFrame& f) { return f.kind == CollectionKind::Sequence; }

  // --- properties for the next node ---
  bool has_props() const { return anchor_.has_value() || tag_.has_value(); }
  std::unique_ptr<EventMeta> take_meta() {
    if (!anchor_ && !tag_)
      return nullptr; // most nodes have no properties
    std::optional<std::string_view> anchor;
    std::optional<Span> anchor_loc;
    std::optional<MaybeOwnedText> tag;
    std::optional<Span> tag_loc;
    if (anchor_) {
      anchor = anchor_->first;
      anchor_loc = anchor_->second;
    }
    if (tag_) {
      tag = std::move(tag_->first);
      tag_loc = tag_->second;
    }
    anchor_.reset();
    tag_.reset();
    return event::make_meta(anchor, anchor_loc, std::move(tag), tag_loc);
  }

  // --- lines ---
  bool enter_line(bool line_start);
  bool next_line();

  // --- frame bookkeeping ---
  bool begin_node(std::size_t i, bool check_separator);
  static void update_after_node(FlowFrame& f, bool plain);
  void note_parent_after_close();

  // --- dispatch ---
  bool dispatch();
  bool open_collection();
  bool close_collection();
  bool entry_separator();
  bool value_indicator();
  bool explicit_key_indicator();
  /// Queues the empty nodes the current entry of `f` still lacks and the end of its single
  /// pair, at `at`: the entry ends (a "," or the closing bracket). Pending properties have
  /// become a node already.
  void complete_entry(const FlowFrame& f, std::uint32_t at);
  bool is_value_indicator(std::size_t i);
  bool tag_property();
  bool anchor_property();
  bool alias();
  bool quoted_scalar(char quote);
  /// A quoted scalar that ends on its line without an escape, read in place; false (nothing
  /// changed) for any other, which the lexer's quoted scanners read.
  bool one_line_quoted_scalar(char quote);
  bool continues_plain() const;
  bool continue_plain(std::string_view text);
  /// Fails with the missing "," of the innermost frame's kind at `i`.
  bool missing_comma(std::size_t i);
  bool plain_or_invalid();
  bool indicator_error(std::size_t i);
  bool check_key_length(std::size_t colon);

  // --- after the outermost collection ---
  std::optional<Error> finish();
  void push_back_rest(std::size_t j);
  bool block_key(std::size_t indent);
  std::unique_ptr<EventMeta> take_standalone_meta(bool keep_anchor, bool keep_tag);
  bool check_non_key_line();

  EventIter* it_ = nullptr;
  // The collection's events go straight to the back of the queue (a second list would touch twice
  // the memory); on an error everything from `base_` on is removed again.
  std::size_t base_ = 0;
  // Between two steps of a large collection: the events that a later token may still change,
  // kept out of the queue while it is read.
  std::vector<EventItem> held_;
  bool suspended_ = false;
  std::size_t front_inserted_ = 0; // events queued in front of the collection's own (block ends)
  std::vector<FlowFrame> frames_;
  std::optional<std::pair<std::string_view, Span>> anchor_;
  std::optional<std::pair<MaybeOwnedText, Span>> tag_;
  std::size_t first_line_ = 0;
  std::size_t last_line_ = 0;
  std::size_t joined_at_ = 0; // where the last plain scalar went on, on the line it went on to
  // `could_close_as_key`: the first line was searched, and the text offset one past the last ":"
  // found that may follow a closing bracket as a value indicator (0: none).
  bool key_colon_scanned_ = false;
  std::size_t last_key_colon_ = 0;
  bool block_open_ = false;
  std::size_t block_indent_ = 0;
  Line first_;                      // the line the call started on
  Pos first_char_pos_;              // its first character after the leading blanks
  std::size_t key_start_ = 0;       // where the collection would begin as a block key: the first
                                    // property on the bracket's line, else the bracket
  bool first_is_text_line_ = false; // a line of the text, not a pushed-back rest
  bool standalone_anchor_ = false;  // the pending anchor stood on a line of its own
  bool standalone_tag_ = false;     // the pending tag did
  Line line_;                       // the current line: always the lexer's next line
  std::size_t i_ = 0;               // scan position in `line_.content`
  std::size_t column_index_ = 0;    // a byte index in `line_.content` ...
  std::size_t column_chars_ = 0;    // ... and the number of characters before it
  bool line_start_ = false;         // `line_` was entered at its start (not a quoted scalar's tail)
  bool closed_ = false;             // the outermost collection has closed
  std::optional<Error> error_;
};

bool FlowScan::enter_line(bool line_start) {
  const Line* next = it_->lexer.buf.peek_next();
  if (!next)
    return fail("unterminated flow collection: unexpected end of input", it_->lexer.current_pos);
  set_line(*next);
  i_ = 0;
  line_start_ = line_start;
  if (!line_start)
    return true;
  const std::string_view content = line_.content;
  if (block_open_ && line_.indent <= block_indent_ && !is_white_only(content)) {
    return fail("flow collection continuation line is not indented enough", line_.pos);
  }
  if (starts_with_marker(content)) {
    return fail("document marker is not allowed inside a flow collection", line_.pos);
  }
  // Tabs at the start of a line are separation, not indentation (YAML 1.2 s-flow-line-prefix:
  // the indentation in spaces, then s-separate-in-line). Inside a block collection the spaces
  // are checked above; a root flow collection needs none.
  return true;
}

bool FlowScan::next_line() {
  it_->lexer.consume_line();
  return enter_line(true);
}

// A node (or the first property of one) starts at `i`. Records where the entry and its key begin
// and, when asked, refuses a node that follows a complete entry without a ",".
bool FlowScan::begin_node(std::size_t i, bool check_separator) {
  FlowFrame* f = top();
  if (!f || has_props())
    return true; // the properties already began this node
  if (is_seq(*f)) {
    if (check_separator && f->has_node && !f->pair_colon) {
      return missing_comma(i);
    }
    if (!f->has_node && !f->pair_colon) {
      if (!f->in_pair)
        f->entry_start = it_->queue.size();
      f->key_start = off(i);
      f->key_line = line_.pos.line;
    }
    return true;
  }
  // A mapping: after a complete entry, or after a key that no ":" followed, only "," may come.
  if (check_separator &&
      ((!f->awaiting_value && f->has_content) || (f->awaiting_value && !f->colon_seen))) {
    return missing_comma(i);
  }
  if (!f->awaiting_value)
    f->key_start = off(i);
  return true;
}

void FlowScan::update_after_node(FlowFrame& f, bool plain) {
  f.json_tail = false;
  f.plain_tail = plain;
  f.joined_tail = false;
  if (is_seq(f)) {
    f.has_node = true;
    f.pair_colon = false;
    return;
  }
  f.has_content = true;
  f.colon_seen = false;
  f.joined_key = false;
  f.explicit_key = false;
  f.awaiting_value = !f.awaiting_value;
}

void FlowScan::note_parent_after_close() {
  if (FlowFrame* parent = top()) {
    update_after_node(*parent, false);
    parent->json_tail = true;
  }
}

bool FlowScan::open_collection() {
  const char c = line_.content[i_];
  if (frames_.size() + it_->stack.size() > max_open_collections - 1) {
    return fail("collection nesting depth exceeds limit", pos_at(i_));
  }
  if (!begin_node(i_, true))
    return false;
  const std::uint32_t at = u32(off(i_));
  FlowFrame frame;
  if (c == '[') {
    emit(Event::SequenceStart{take_meta(), CollectionStyle::Flow}, Span{at, at});
    frame.kind = CollectionKind::Sequence;
    frame.entry_start = it_->queue.size();
  } else {
    emit(Event::MappingStart{take_meta(), CollectionStyle::Flow}, Span{at, at});
    frame.kind = CollectionKind::Mapping;
  }
  frames_.push_back(frame);
  ++i_;
  return true;
}

bool FlowScan::close_collection() {
  const char c = line_.content[i_];
  if (frames_.empty()) {
    return fail(std::string("unexpected '") + c + "' in flow context", pos_at(i_));
  }
  FlowFrame f = frames_.back();
  frames_.pop_back();
  last_line_ = line_.pos.line;
  if (c == ']' && !is_seq(f))
    return fail("expected '}' to close flow mapping, found ']'", pos_at(i_));
  if (c == '}' && is_seq(f))
    return fail("expected ']' to close flow sequence, found '}'", pos_at(i_));
  const std::uint32_t at = u32(off(i_));
  if (has_props()) {
    // Properties with no node before the bracket: their node is empty.
    emit(empty_scalar(take_meta()), Span{at, at});
    update_after_node(f, false);
  }
  complete_entry(f, at);
  if (c == ']')
    emit(Event::SequenceEnd{}, Span{at, at});
  else
    emit(Event::MappingEnd{}, Span{at, at});
  ++i_;
  if (frames_.empty()) {
    closed_ = true;
    return true;
  }
  note_parent_after_close();
  return true;
}

void FlowScan::complete_entry(const FlowFrame& f, std::uint32_t at) {
  if (is_seq(f)) {
    if (f.explicit_entry) {
      // "[? a]", "[? ]": the pair's missing key and value are empty.
      if (!f.has_node)
        emit(empty_scalar(nullptr), Span{at, at});
      emit(empty_scalar(nullptr), Span{at, at});
    } else if (f.pair_colon) {
      // "[a: ]": the single pair's value is empty; without it the pair would lose its balance.
      emit(empty_scalar(nullptr), Span{at, at});
    }
    if (f.in_pair)
      emit(Event::MappingEnd{}, Span{at, at});
    return;
  }
  if (f.explicit_key && !f.awaiting_value) {
    emit(empty_scalar(nullptr), Span{at, at});
    emit(empty_scalar(nullptr), Span{at, at});
  } else if (f.awaiting_value || f.joined_key) {
    emit(empty_scalar(nullptr), Span{at, at});
  }
}

bool FlowScan::entry_separator() {
  FlowFrame& f = frames_.back();
  const std::string_view content = line_.content;
  // Pending properties stand for an empty node, so "[&a , b]" has two entries; so does a "?"
  // ("[? , b]" is an empty key with an empty value).
  if (!(is_seq(f) ? f.has_node || f.in_pair : f.has_content || f.explicit_key) && !has_props()) {
    return fail("invalid leading comma in flow collection", pos_at(i_));
  }
  std::size_t j = i_ + 1;
  while (j < content.size() && is_blank(content[j]))
    ++j;
  if (j < content.size() && content[j] == ',') {
    return fail("invalid empty entry: consecutive commas in flow collection", pos_at(j));
  }
  const std::uint32_t at = u32(off(j));
  if (has_props()) {
    // Properties alone make a node; in a mapping a key ("{!t , a}") whose value is empty too.
    emit(empty_scalar(take_meta()), Span{at, at});
    update_after_node(f, false);
  }
  complete_entry(f, at);
  if (is_seq(f)) {
    f = FlowFrame{};
    f.kind = CollectionKind::Sequence;
    f.entry_start = it_->queue.size();
  } else {
    f = FlowFrame{};
    f.kind = CollectionKind::Mapping;
  }
  anchor_.reset();
  tag_.reset();
  last_line_ = line_.pos.line;
  i_ = j;
  return true;
}

bool FlowScan::is_value_indicator(std::size_t i) {
  const std::string_view content = line_.content;
  if (i + 1 == content.size())
    return true;
  const char n = content[i + 1];
  if (is_blank(n) || n == '\n' || n == '\r' || n == ',' || n == ']' || n == '}')
    return true;
  // Right after a quoted scalar or a flow collection (a JSON-like key), ":" needs no blank.
  const FlowFrame* f = top();
  if (!f || !f->json_tail)
    return false;
  return is_seq(*f) ? (f->has_node && !f->pair_colon) : (f->awaiting_value && !f->colon_seen);
}

bool FlowScan::check_key_length(std::size_t colon) {
  const FlowFrame& f = frames_.back();
  if (!f.key_start || *f.key_start > off(colon))
    return true;
  const std::string_view key = it_->text.substr(*f.key_start, off(colon) - *f.key_start);
  if (!event_iter::line_mapping::exceeds_implicit_key_limit(key))
    return true;
  return fail("implicit flow key exceeds 1024 Unicode characters (YAML 1.2 \xC2\xA7"
              "7.4.3)",
              pos_at(colon));
}

bool FlowScan::value_indicator() {
  FlowFrame& f = frames_.back();
  const std::uint32_t at = u32(off(i_));
  if (is_seq(f)) {
    // The key and its ":" share a line; an empty key has no line of its own ("[a,\n : b]").
    const bool has_key = f.has_node || has_props();
    if (!f.explicit_entry && has_key && f.key_line != line_.pos.line) {
      if (f.joined_tail)
        return missing_comma(joined_at_);
      return fail("single-pair mapping key in a flow sequence must be on a single line",
                  pos_at(i_));
    }
    if (f.has_node && !f.explicit_entry && !check_key_length(i_))
      return false;
    // A second ":" in one entry ("[a: b: c]") would open a second pair inside the first; the
    // pair a "?" opened awaits its first.
    if (f.in_pair && !f.explicit_entry)
      return fail(std::string("invalid character ':' inside flow collection"), pos_at(i_));
    if (!f.has_node) {
      if (!f.in_pair)
        f.entry_start = it_->queue.size();
      emit(empty_scalar(take_meta()), Span{at, at});
      f.has_node = true;
    }
    if (!f.in_pair) {
      it_->queue.insert(
          f.entry_start,
          EventItem{Event{Event::MappingStart{nullptr, CollectionStyle::Flow}}, Span{at, at}});
    }
    f.in_pair = true;
    f.pair_colon = true;
  } else {
    if (f.has_content && !f.explicit_entry && !check_key_length(i_))
      return false;
    // A second ":" before the value ("{a: :}") would stand for a value no node gave.
    if (f.awaiting_value && f.colon_seen)
      return fail(std::string("invalid character ':' inside flow collection"), pos_at(i_));
    if (f.awaiting_value || f.joined_key) {
      f.awaiting_value = true;
    } else if (!f.has_content) {
      emit(empty_scalar(take_meta()), Span{at, at});
      f.has_content = true;
      f.awaiting_value = true;
    } else {
      // The entry is complete: a further ":" ("{a: b: c}") would leave a key without a value.
      if (f.joined_tail)
        return missing_comma(joined_at_);
      return fail(std::string("invalid character ':' inside flow collection"), pos_at(i_));
    }
    f.colon_seen = true;
    f.joined_key = false;
    f.explicit_key = false;
  }
  f.plain_tail = false;
  f.json_tail = false;
  f.explicit_entry = false;
  ++i_;
  return true;
}

bool FlowScan::explicit_key_indicator() {
  FlowFrame& f = frames_.back();
  // "?" opens an entry: nothing of the entry, not even a property, comes before it ("[a: ? b]"
  // and "[&x ? a]" were read as if it were not there).
  const bool opens_entry =
      !has_props() && !f.explicit_entry &&
      (is_seq(f) ? !f.has_node && !f.in_pair : !f.has_content && !f.explicit_key);
  if (!opens_entry)
    return indicator_error(i_);
  f.explicit_entry = true;
  if (is_seq(f)) {
    // The entry is a single pair from its "?" on, with or without a ":" ("[? a]" is [{a: null}]).
    if (!begin_node(i_, true))
      return false;
    const std::uint32_t at = u32(off(i_));
    emit(Event::MappingStart{nullptr, CollectionStyle::Flow}, Span{at, at});
    f.in_pair = true;
  } else {
    f.explicit_key = true;
  }
  ++i_;
  return true;
}

bool FlowScan::tag_property() {
  const std::string_view content = line_.content;
  const Pos at = pos_at(i_);
  const std::string_view from = content.substr(i_);
  auto scanned = props::scan_tag(from.substr(1), from, at);
  if (auto* error = std::get_if<Error>(&scanned))
    return fail_with(std::move(*error));
  const props::ScannedTag tag = std::get<props::ScannedTag>(scanned);
  if (tag_)
    return fail("a node may not have more than one tag", at);
  ResolvedTag resolved = props::resolve(tag, it_->directive_scope, at);
  if (auto* error = std::get_if<Error>(&resolved))
    return fail_with(std::move(*error));
  const std::size_t raw = tag.length + 1;
  const std::size_t end = i_ + raw;
  // An indicator that ends the entry may follow a tag directly (the node is then empty),
  // content may not (YAML 1.2 c-ns-properties, then s-separate). A verbatim tag ends at its
  // '>', so the value indicator of an empty key may follow it too.
  if (end < content.size() && !is_blank(content[end])) {
    const char c = content[end];
    const bool verbatim = from.size() > 1 && from[1] == '<';
    if (c != ',' && c != ']' && c != '}' && !(verbatim && c == ':' && is_value_indicator(end)))
      return fail("tag must be separated from node content by whitespace", at);
  }
  if (!begin_node(i_, true))
    return false;
  tag_.emplace(std::get<MaybeOwnedText>(std::move(resolved)), Span{u32(off(i_)), u32(off(end))});
  // The property begins a new node: a plain scalar before it cannot continue after it.
  if (FlowFrame* f = top())
    f->plain_tail = f->json_tail = false;
  last_line_ = line_.pos.line;
  i_ = end;
  while (i_ < content.size() && is_blank(content[i_]))
    ++i_;
  return true;
}

bool FlowScan::anchor_property() {
  const std::string_view content = line_.content;
  const Pos at = pos_at(i_);
  auto scanned = props::scan_anchor_name(content.substr(i_ + 1), at);
  if (auto* error = std::get_if<Error>(&scanned))
    return fail_with(std::move(*error));
  const std::string_view name = std::get<std::string_view>(scanned);
  if (anchor_)
    return fail("a node may not have more than one anchor", at);
  const std::size_t end = i_ + 1 + name.size();
  // As after a tag: only an indicator that ends the entry may follow the name directly.
  if (end < content.size() && !is_blank(content[end]) && content[end] != ',' &&
      content[end] != ']' && content[end] != '}') {
    return fail("anchor must be separated from node content by whitespace", at);
  }
  if (!begin_node(i_, true))
    return false;
  anchor_.emplace(name, Span{u32(off(i_)), u32(off(end))});
  if (FlowFrame* f = top())
    f->plain_tail = f->json_tail = false;
  last_line_ = line_.pos.line;
  i_ = end;
  while (i_ < content.size() && is_blank(content[i_]))
    ++i_;
  return true;
}

bool FlowScan::alias() {
  const Pos at = pos_at(i_);
  if (tag_)
    return fail("alias node cannot have a tag property", at);
  if (anchor_)
    return fail("alias node cannot have an anchor property", at);
  auto scanned = props::scan_anchor_name(line_.content.substr(i_ + 1), at);
  if (auto* error = std::get_if<Error>(&scanned))
    return fail_with(std::move(*error));
  const std::string_view name = std::get<std::string_view>(scanned);
  if (!begin_node(i_, true))
    return false;
  const std::size_t end = i_ + 1 + name.size();
  emit(Event::Alias{name}, Span{u32(off(i_)), u32(off(end))});
  update_after_node(frames_.back(), false);
  last_line_ = line_.pos.line;
  i_ = end;
  return true;
}

bool FlowScan::quoted_scalar(char quote) {
  if (!begin_node(i_, true))
    return false;
  if (one_line_quoted_scalar(quote))
    return true;
  const Pos at = pos_at(i_);
  Lexer& lexer = it_->lexer;
  // The scanner reads from the quote: the rest of the line goes back as a line of its own. It
  // keeps the line's break, so the lexer's position after it is where the next line starts.
  lexer.consume_line();
  lexer.prepend_inline_line(
      Line{line_.content.substr(i_), at.byte_offset, at.column, at, line_.break_kind});
  lexer.quoted_tail.reset();
  Scanned<ScalarToken> scanned = quote == '\'' ? lexer.try_consume_single_quoted(0)
                                               : lexer.try_consume_double_quoted(false, 0);
  if (auto* error = std::get_if<Error>(&scanned))
    return fail_with(std::move(*error));
  auto* token = std::get_if<ScalarToken>(&scanned);
  if (!token)
    return fail("expected quoted scalar", at);
  const ScalarStyle style = quote == '\'' ? ScalarStyle::SingleQuoted : ScalarStyle::DoubleQuoted;
  emit(Event::Scalar{std::move(token->value), take_meta(), style}, token->span);

  std::optional<QuotedTail> tail = std::move(lexer.quoted_tail);
  lexer.quoted_tail.reset();
  std::size_t closing_line = lexer.current_pos.line;
  if (tail && !tail->text.empty()) {
    closing_line = tail->pos.line;
    // The tail keeps the break of the line it came from (see above).
    const std::size_t tail_end = tail->pos.byte_offset + tail->text.size();
    const std::size_t gap = lexer.current_pos.byte_offset - tail_end;
    const BreakKind kind = gap == 0 ? BreakKind::Eof : gap == 1 ? BreakKind::Lf : BreakKind::CrLf;
    lexer.prepend_inline_line(
        Line{tail->text, tail->pos.byte_offset, tail->pos.column, tail->pos, kind});
  } else if (lexer.current_pos.column == 0 && closing_line > 1) {
    closing_line -= 1; // the position after the closing line's break
  }
  FlowFrame& f = frames_.back();
  update_after_node(f, false);
  f.json_tail = true;
  last_line_ = closing_line;
  // The line after a quoted scalar that ended its line gets the same checks as any other.
  return enter_line(!(tail && !tail->text.empty()));
}

bool FlowScan::one_line_quoted_scalar(char quote) {
  // Most quoted scalars of JSON-like text close on their line and hold no escape: their value is
  // the text between the quotes, and the scan goes on on the same line, where the quoted scanner
  // would have pushed back the rest of the line as a line of its own.
  const std::string_view content = line_.content;
  const std::string_view text = content.substr(i_ + 1);
  const std::size_t close = text.find(quote);
  if (close == std::string_view::npos || close > lexer::quoted::max_scalar_bytes)
    return false;
  const std::string_view value = text.substr(0, close);
  if (quote == '"' ? value.find('\\') != std::string_view::npos
                   : close + 1 < text.size() && text[close + 1] == '\'') {
    return false; // an escape, or a "''" pair
  }
  if (!it_->lexer.all_printable && chars::find_control_except_tab(value) != std::string_view::npos)
    return false; // the scanner names the character
  const ScalarStyle style = quote == '\'' ? ScalarStyle::SingleQuoted : ScalarStyle::DoubleQuoted;
  const std::uint32_t at = u32(off(i_));
  emit(Event::Scalar{MaybeOwnedText::of_view(value), take_meta(), style},
       Span{at, u32(at + close + 2)});
  FlowFrame& f = frames_.back();
  update_after_node(f, false);
  f.json_tail = true;
  last_line_ = line_.pos.line;
  i_ += close + 2;
  return true;
}

bool FlowScan::indicator_error(std::size_t i) {
  const char c = line_.content[i];
  if (c == '%' || c == '@' || c == '`') {
    return fail(std::string("indicator '") + c + "' inside flow collection is not yet supported",
                pos_at(i));
  }
  return fail("invalid character " + quoted_char(line_.content, i) + " inside flow collection",
              pos_at(i));
}

// Whether the plain scalar that ended an earlier line may go on at the scan position. The line
// may begin with any character plain text holds ("!", "&", "*", a quote, "- ", "? "), not only
// with those that may begin a plain scalar: "[a\n !b]" is one scalar "a !b". What the flow scan
// of the line takes (nothing before ",", a bracket or a ":" indicator) goes on with it.
bool FlowScan::continues_plain() const {
  if (frames_.empty())
    return false;
  const FlowFrame& f = frames_.back();
  if (!f.plain_tail || line_.pos.line == last_line_ || has_props() || it_->queue.size() == base_)
    return false;
  const auto* scalar = it_->queue.back().first.get<Event::Scalar>();
  return scalar && scalar->style.kind == ScalarStyle::Plain;
}

bool FlowScan::continue_plain(std::string_view text) {
  FlowFrame& f = frames_.back();
  auto& [event, span] = it_->queue.back();
  // Line folding: a single break between the lines is a space, and each empty line between them
  // a line feed of its own.
  std::string& value = event.get<Event::Scalar>()->value.make_owned();
  const std::size_t empty_lines =
      line_.pos.line > last_line_ + 1 ? line_.pos.line - last_line_ - 1 : 0;
  if (empty_lines == 0)
    value += ' ';
  else
    value.append(empty_lines, '\n');
  value += text;
  // The scalar's span reaches to the end of its last line's text.
  span.end = u32(off(i_) + text.size());
  // A continued key still awaits its value; a continued value ends its entry as before.
  if (!is_seq(f) && f.awaiting_value)
    f.joined_key = true;
  f.plain_tail = true;
  f.joined_tail = true;
  joined_at_ = i_;
  last_line_ = line_.pos.line;
  i_ += text.size();
  return true;
}

// A missing ",". Where a plain scalar went on to a line that was meant as a new entry and a ":"
// that cannot follow it comes there ("{a: b\n c: d}", "[a\n b: c]"), `joined_at_` names where
// that line's text begins.
bool FlowScan::missing_comma(std::size_t i) {
  return fail(is_seq(frames_.back()) ? "missing comma between flow sequence entries"
                                     : "missing comma between flow mapping entries",
              pos_at(i));
}

bool FlowScan::plain_or_invalid() {
  const std::string_view content = line_.content;
  FlowFrame& f = frames_.back();
  // Indicators cannot start a plain scalar here.
  if (is_flow_indicator_start(content, i_))
    return indicator_error(i_);
  // After a complete entry a new scalar needs a comma first. Right after a plain scalar on its
  // own line, what stopped it is no plain text at all: named below as an invalid character.
  if (!has_props()) {
    if (is_seq(f) ? (f.has_node && !f.pair_colon && !f.plain_tail)
                  : ((!f.awaiting_value && f.has_content) ||
                     (f.awaiting_value && !f.colon_seen && !f.plain_tail))) {
      return missing_comma(i_);
    }
  }
  // The scalar's text on this line.
  const std::string_view text = lexer::plain::scan_plain_line_flow(content.substr(i_));
  if (text.empty())
    return indicator_error(i_);
  begin_node(i_, false);
  const std::uint32_t at = u32(off(i_));
  emit(Event::Scalar{MaybeOwnedText::of_view(text), take_meta(), ScalarStyle::Plain},
       Span{at, u32(at + text.size())});
  update_after_node(frames_.back(), true);
  last_line_ = line_.pos.line;
  i_ += text.size();
  return true;
}

bool FlowScan::dispatch() {
  const std::string_view content = line_.content;
  const char c = content[i_];
  if (continues_plain()) {
    const std::string_view text = lexer::plain::scan_plain_line_flow(content.substr(i_));
    if (!text.empty())
      return continue_plain(text);
  }
  switch (c) {
  case '[':
  case '{':
    return open_collection();
  case ']':
  case '}':
    return close_collection();
  case ',':
    return entry_separator();
  case '!':
    return tag_property();
  case '&':
    return anchor_property();
  case '*':
    return alias();
  case '\'':
  case '"':
    return quoted_scalar(c);
  case '>':
  case '|':
    return fail(std::string("block scalar indicator '") + c +
                    "' is not allowed inside a flow collection",
                pos_at(i_));
  default:
    break;
  }
  if (c == ':' && is_value_indicator(i_))
    return value_indicator();
  if (c == '?' && (i_ + 1 == content.size() || is_blank(content[i_ + 1]) ||
                   content[i_ + 1] == '\n' || content[i_ + 1] == '\r')) {
    return explicit_key_indicator();
  }
  if (c == '-' && (i_ + 1 == content.size() || is_blank(content[i_ + 1]))) {
    return fail("block sequence entry '-' is not allowed inside a flow collection", pos_at(i_));
  }
  return plain_or_invalid();
}

void FlowScan::push_back_rest(std::size_t j) {
  const Pos at = pos_at(j);
  const Line rest{line_.content.substr(j), at.byte_offset, at.column, at, line_.break_kind};
  it_->lexer.consume_line();
  it_->lexer.prepend_inline_line(rest);
}

// Takes the properties that stood on a line of their own before the collection (they were
// given to its opening event) back out of that event, except the anchor when `keep_anchor`, the
// tag when `keep_tag`. nullptr when nothing is left to take.
std::unique_ptr<EventMeta> FlowScan::take_standalone_meta(bool keep_anchor, bool keep_tag) {
  const bool anchor = standalone_anchor_ && !keep_anchor;
  const bool tag = standalone_tag_ && !keep_tag;
  if (!anchor && !tag)
    return nullptr;
  Event& opening = it_->queue[base_ + front_inserted_].first;
  std::unique_ptr<EventMeta>* owner = nullptr;
  if (auto* seq = opening.get<Event::SequenceStart>())
    owner = &seq->meta;
  if (auto* map = opening.get<Event::MappingStart>())
    owner = &map->meta;
  if (!owner || !*owner)
    return nullptr;
  EventMeta& from = **owner;
  auto out = std::make_unique<EventMeta>();
  if (anchor) {
    out->anchor = std::exchange(from.anchor, std::nullopt);
    out->anchor_loc = std::exchange(from.anchor_loc, std::nullopt);
    standalone_anchor_ = false;
  }
  if (tag) {
    out->tag = std::exchange(from.tag, std::nullopt);
    out->tag_loc = std::exchange(from.tag_loc, std::nullopt);
    standalone_tag_ = false;
  }
  if (!from.anchor && !from.tag)
    owner->reset();
  if (!out->anchor && !out->tag)
    return nullptr;
  return out;
}

// The collection is a key of a block mapping at `indent`: the next key of a mapping that is
// there, or the first key of one opened here.
bool FlowScan::block_key(std::size_t indent) {
  auto& stack = it_->stack;
  const std::uint32_t here = u32(first_.offset);
  if (!stack.empty() && stack.back().kind == CollectionKind::Sequence &&
      stack.back().indent == indent) {
    // A sequence written at its parent key's indentation ends at the parent's next key.
    if (stack.size() < 2 || stack[stack.size() - 2].kind != CollectionKind::Mapping ||
        stack[stack.size() - 2].indent != indent) {
      return fail("invalid mapping entry at block sequence indent level: expected '- '",
                  first_.pos);
    }
    stack.pop_back();
    emit_in_front(Event{Event::SequenceEnd{}}, Span{here, here});
    CollectionEntry& parent = stack.back();
    if (it_->explicit_key_indent == parent.indent) {
      parent.phase = 1;
      parent.has_entry = 1;
      parent.awaits_indicator = 1;
      it_->clear_explicit_key();
    } else {
      parent.phase = 0;
    }
  }
  if (!stack.empty() && stack.back().kind == CollectionKind::Mapping) {
    CollectionEntry& t = stack.back();
    if (t.indent == indent && t.phase == 0 && it_->explicit_key_indent == t.indent) {
      // A "?" with no key content, followed by a key of its mapping: its key is empty, and so
      // is its value. Properties that stood on lines of their own belong to that key.
      emit_in_front(Event{empty_scalar(take_standalone_meta(false, false))}, Span{here, here});
      emit_in_front(Event{empty_scalar(nullptr)}, Span{here, here});
      it_->clear_explicit_key();
      t.has_entry = 1;
    }
    if (t.indent == indent && t.phase == 1 && it_->explicit_key_indent != t.indent) {
      // The previous key got no value: it is empty, and this collection is the next key.
      // Properties that stood on lines of their own belong to that missing value.
      emit_in_front(Event{empty_scalar(take_standalone_meta(false, false))}, Span{here, here});
      t.phase = 0;
    }
    if (t.indent == indent && t.phase == 0)
      return true;
    // Properties on a line of their own before the key change nothing: a key is written on one
    // line, so they could only go to a mapping opened here, deeper than the open one's keys.
    if (t.indent < indent && t.phase == 0 && t.has_entry && it_->explicit_key_indent != t.indent) {
      return fail("wrong indentation: mapping key is more indented than the enclosing mapping",
                  first_char_pos_);
    }
  }
  // The entry already has its node: a deeper key would give the sequence an entry that no "-"
  // introduced (as for any other key).
  if (!stack.empty() && stack.back().kind == CollectionKind::Sequence && stack.back().phase == 1 &&
      stack.back().indent < indent) {
    return fail("block sequence entry at wrong indentation level", first_char_pos_);
  }
  // Reserved collection properties first, else those that stood on a line of their own.
  std::unique_ptr<EventMeta> meta =
      take_standalone_meta(it_->collection_anchor.has_value(), it_->collection_tag.has_value());
  if (!meta)
    meta = std::make_unique<EventMeta>();
  if (it_->collection_anchor) {
    meta->anchor = it_->collection_anchor->first;
    meta->anchor_loc = it_->collection_anchor->second;
    it_->collection_anchor.reset();
  }
  if (it_->collection_tag) {
    meta->tag = std::move(it_->collection_tag);
    meta->tag_loc = it_->collection_tag_loc;
    it_->collection_tag.reset();
    it_->collection_tag_loc.reset();
  }
  if (!meta->anchor && !meta->tag)
    meta.reset();
  it_->queue.insert(base_ + front_inserted_++,
                    EventItem{Event{Event::MappingStart{std::move(meta), CollectionStyle::Block}},
                              Span{here, here}});
  // The new mapping is the node of a sequence's current entry.
  if (!stack.empty() && stack.back().kind == CollectionKind::Sequence)
    stack.back().phase = 1;
  stack.push_back(CollectionEntry{CollectionKind::Mapping, 0, 0, indent});
  return true;
}

// A collection that is not a key stands where the line's indentation allows a node.
bool FlowScan::check_non_key_line() {
  if (it_->stack.empty())
    return true;
  const CollectionEntry& e = it_->stack.back();
  // The indentation of the line the collection stands on: after properties that began the line,
  // the line's own, not the bracket's column. Unknown for the rest of a key or "- " line.
  const std::optional<std::size_t> line_indent =
      first_is_text_line_ ? std::optional<std::size_t>(first_.indent) : it_->inline_mapping_indent;
  const std::size_t node_indent = line_indent.value_or(first_.indent);
  if (e.kind == CollectionKind::Mapping && e.phase == 0 && node_indent == e.indent) {
    return fail("invalid content at block mapping indent level: expected mapping key", first_.pos);
  }
  if (e.kind == CollectionKind::Mapping && e.phase == 1 && line_indent == e.indent) {
    // A value is indented more than its key: level with the key, a flow collection would be a
    // value that no line of its own may hold (after a complete "?" key, one that no ":"
    // introduced). Only a "- " sequence may stand there.
    return fail("invalid content at block mapping indent level: expected mapping key", first_.pos);
  }
  if (e.kind == CollectionKind::Mapping && e.phase == 0 && e.has_entry &&
      first_.indent > e.indent && first_is_text_line_ && !it_->explicit_key_content) {
    return fail("unexpected indented content after mapping value", first_.pos);
  }
  if (e.kind == CollectionKind::Sequence && node_indent == e.indent) {
    return fail("invalid content at block sequence indent level: expected '- '", first_.pos);
  }
  if (e.kind == CollectionKind::Sequence && e.phase == 1 && first_.indent > e.indent &&
      first_is_text_line_) {
    // The entry already has its node: this would be an entry that no "-" introduced.
    return fail("unexpected indented content after sequence entry", first_.pos);
  }
  return true;
}

std::optional<Error> FlowScan::finish() {
  const std::string_view content = line_.content;
  const std::size_t j = i_;
  std::size_t k = j;
  while (k < content.size() && is_blank(content[k]))
    ++k;
  bool ok = true;
  bool is_key = false;
  if (k == content.size()) {
    ok = check_non_key_line();
    if (ok) {
      if (it_->stack.empty())
        it_->root_complete = true;
      it_->lexer.consume_line();
    }
  } else if (content[j] == '#') {
    ok = fail("comment requires at least one space before '#'", pos_at(j));
  } else if (content[k] == ':') {
    if (last_line_ != first_line_) {
      ok = fail("multi-line flow collection cannot be used as an implicit mapping key", pos_at(j));
    } else if (k + 1 < content.size() && !is_blank(content[k + 1])) {
      // In block context a value indicator needs a blank after it: "[a]:b" would otherwise be
      // read on as a new key line and build a different tree.
      ok = fail(unexpected_after, pos_at(k));
    } else if (event_iter::line_mapping::exceeds_implicit_key_limit(
                   it_->text.substr(key_start_, off(k) - key_start_))) {
      ok = fail(event_iter::line_mapping::block_key_too_long, pos_at(k));
    } else {
      // As after any implicit key, the value on the key's line may not open a block collection:
      // it would become a mapping or sequence that no line of its own started.
      std::size_t v = k + 1;
      while (v < content.size() && is_blank(content[v]))
        ++v;
      const std::string_view value = content.substr(v);
      if (!value.empty() && value[0] != '#' &&
          event_iter::block::opens_block_collection(*it_, value)) {
        ok = fail("block node cannot appear as inline value; use a new line or a flow node",
                  pos_at(v));
      } else {
        const std::size_t indent = it_->inline_mapping_indent.value_or(first_.indent);
        ok = block_key(indent);
        // The rest goes back from the ':': the blanks before it, tabs too, only separate it
        // from the key, and a tab starting a line would read as indentation.
        if (ok)
          push_back_rest(k);
        is_key = ok;
      }
    }
  } else if (content[k] != '#' && !it_->stack.empty()) {
    // Only a comment may follow a flow collection that is a block node: other text would be
    // read as a further node of the enclosing block collection.
    ok = fail(unexpected_after, pos_at(k));
  } else {
    // A comment, or content after a root collection (which the next step refuses).
    ok = check_non_key_line();
    if (ok) {
      if (it_->stack.empty())
        it_->root_complete = true;
      push_back_rest(j);
    }
  }
  if (!ok)
    return abandon();
  it_->inline_mapping_indent.reset();
  it_->explicit_key_content = false;
  it_->tick_mapping_phase_after_scalar();
  if (is_key)
    it_->stack.back().awaits_indicator = 1; // the ":" is the rest of the line
  return std::nullopt;
}

std::optional<Error> FlowScan::run(EventIter& it) {
  it_ = &it;
  Lexer& lexer = it_->lexer;
  const Line* start = lexer.buf.peek_next();
  if (!start) {
    it_->state = IterState::Done;
    return Error{"handle_flow_collection called without a pending line", lexer.current_pos,
                 ErrorKind::Syntax};
  }
  first_ = *start;
  base_ = it_->queue.size();
  first_is_text_line_ = lexer.buf.lookahead.empty();

  // A line of the text less indented than open block collections ends them first, as any other
  // line does; the line is read again once their end events are delivered. After properties
  // that began the line, the line's own indentation counts, not the column of the bracket.
  const std::optional<std::size_t> line_indent =
      first_is_text_line_ ? std::optional<std::size_t>(first_.indent) : it_->inline_mapping_indent;
  if (line_indent && !it_->stack.empty() && it_->stack.back().indent > *line_indent) {
    it_->close_collections_at_or_above(*line_indent + 1, u32(lexer.current_pos.byte_offset));
    if (it_->stack.empty())
      it_->root_complete = true;
    return std::nullopt;
  }

  // Properties kept for a block collection on later lines belong to a flow collection that
  // stands there instead, as properties on a line of their own do (a key gives both back).
  if (first_is_text_line_) {
    if (it_->collection_anchor && it_->collection_anchor->second && !it_->pending_anchor) {
      it_->pending_anchor =
          PendingAnchor{PropertyState::Standalone, *it_->collection_anchor->second,
                        it_->collection_anchor->first};
      it_->collection_anchor.reset();
    }
    if (it_->collection_tag && it_->collection_tag_loc && !it_->pending_tag) {
      it_->pending_tag = PendingTag{PropertyState::Standalone, *it_->collection_tag_loc,
                                    std::move(*it_->collection_tag)};
      it_->collection_tag.reset();
      it_->collection_tag_loc.reset();
    }
  }
  standalone_anchor_ =
      it_->pending_anchor && it_->pending_anchor->state == PropertyState::Standalone;
  standalone_tag_ = it_->pending_tag && it_->pending_tag->state == PropertyState::Standalone;
  if (it_->pending_anchor)
    anchor_.emplace(it_->pending_anchor->name, it_->pending_anchor->span);
  if (it_->pending_tag)
    tag_.emplace(std::move(it_->pending_tag->tag), it_->pending_tag->span);
  it_->pending_anchor.reset();
  it_->pending_tag.reset();

  first_line_ = last_line_ = first_.pos.line;
  block_open_ = !it_->stack.empty();
  if (block_open_)
    block_indent_ = it_->stack.back().indent;

  set_line(first_);
  i_ = 0;
  while (i_ < line_.content.size() && is_blank(line_.content[i_]))
    ++i_;
  if (i_ == line_.content.size() || (line_.content[i_] != '[' && line_.content[i_] != '{')) {
    // The dispatch calls this only for a bracket; refusing keeps a misuse from reading on.
    it_->state = IterState::Done;
    return Error{"handle_flow_collection called without a pending line", line_.pos,
                 ErrorKind::Syntax};
  }
  line_start_ = i_ == 0;
  first_char_pos_ = pos_at(i_);
  key_start_ = first_char_pos_.byte_offset;
  if (anchor_ && !standalone_anchor_)
    key_start_ = std::min<std::size_t>(key_start_, anchor_->second.start);
  if (tag_ && !standalone_tag_)
    key_start_ = std::min<std::size_t>(key_start_, tag_->second.start);
  return scan();
}

std::optional<Error> FlowScan::resume(EventIter& it) {
  it_ = &it;
  for (EventItem& item : held_)
    it_->queue.push_back(std::move(item));
  held_.clear();
  return scan();
}

bool FlowScan::could_close_as_key() {
  const std::string_view content = line_.content;
  if (!key_colon_scanned_) {
    // One pass over the rest of the line: a ":" followed by a blank or the line's end whose last
    // non-blank before it is a closing bracket. Quoted text and comments may hold such a ":" too;
    // counting it is only cautious.
    key_colon_scanned_ = true;
    for (std::size_t k = i_; k < content.size(); ++k) {
      const void* hit = std::memchr(content.data() + k, ':', content.size() - k);
      if (!hit)
        break;
      k = static_cast<std::size_t>(static_cast<const char*>(hit) - content.data());
      if (k + 1 < content.size() && !is_blank(content[k + 1]))
        continue;
      std::size_t b = k;
      while (b > i_ && is_blank(content[b - 1]))
        --b;
      if (b > i_ && (content[b - 1] == ']' || content[b - 1] == '}'))
        last_key_colon_ = off(k) + 1;
    }
  }
  // The outermost collection closes at or after `i_`, so only a ":" after it can make it a key.
  // Offsets in the text: the rest of the line after a quoted scalar is a line of its own.
  return last_key_colon_ > off(i_);
}

bool FlowScan::release() {
  // On its first line the collection may still turn out to be a block mapping's key, whose start
  // goes in front of all its events: unless nothing further on that line can make it one.
  if (line_.pos.line == first_line_ && could_close_as_key())
    return false;
  EventQueue& queue = it_->queue;
  // The last event may be a plain scalar that the next line continues; a sequence entry that is
  // not yet a single-pair mapping may become one, with its start in front of the entry.
  std::size_t keep = queue.size() - 1;
  for (const FlowFrame& f : frames_) {
    if (is_seq(f) && !f.in_pair)
      keep = std::min(keep, f.entry_start);
  }
  if (keep < release_events)
    return false;
  for (std::size_t i = keep; i < queue.size(); ++i)
    held_.push_back(std::move(queue[i]));
  queue.truncate(keep);
  // Indices into the queue count from its new front once the final events are read.
  base_ = base_ > keep ? base_ - keep : 0;
  for (FlowFrame& f : frames_)
    f.entry_start = f.entry_start > keep ? f.entry_start - keep : 0;
  return true;
}

std::optional<Error> FlowScan::scan() {
  Lexer& lexer = it_->lexer;
  suspended_ = false;
  bool ok = true;
  while (ok && !closed_) {
    if (it_->queue.size() >= 2 * release_events && release()) {
      suspended_ = true;
      return std::nullopt;
    }
    const std::string_view content = line_.content;
    while (i_ < content.size() && is_blank(content[i_]))
      ++i_;
    if (i_ < content.size() && content[i_] == '#' &&
        (i_ == 0 ? line_start_ : is_blank(content[i_ - 1]))) {
      const std::size_t end = content.size();
      if (auto error = lexer::check_comment_text(content.substr(i_ + 1), pos_at(i_ + 1),
                                                 lexer.all_printable)) {
        ok = fail_with(std::move(*error));
        break;
      }
      emit(Event::Comment{content.substr(i_ + 1)}, Span{u32(off(i_)), u32(off(end))});
      // A comment ends a plain scalar: text on the next line is a new node, not its continuation.
      if (FlowFrame* f = top())
        f->plain_tail = false;
      ok = next_line();
      continue;
    }
    if (i_ >= content.size()) {
      ok = next_line();
      continue;
    }
    ok = dispatch();
  }
  if (!ok)
    return abandon();
  return finish();
}

void FlowScanDeleter::operator()(FlowScan* scan) const { delete scan; }

} // namespace event_iter::flow

std::optional<Error> EventIter::handle_flow_collection() {
  using event_iter::flow::FlowScan;
  if (suspended_flow_) {
    std::optional<Error> error = suspended_flow_->resume(*this);
    if (!suspended_flow_->suspended())
      suspended_flow_.reset();
    return error;
  }
  FlowScan scan;
  std::optional<Error> error = scan.run(*this);
  if (scan.suspended())
    suspended_flow_.reset(new FlowScan(std::move(scan)));
  return error;
}

} // namespace yaml_parser
