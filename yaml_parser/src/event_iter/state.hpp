// The record of the pull iterator `EventIter` and its companion types: open block collections,
// node properties waiting for their node, and the iterator's state. The line handlers of the
// event stream all read and write this one record.
#pragma once

#include "event_iter/directive_scope.hpp"
#include "event_iter/event_queue.hpp"
#include "lexer/lexer.hpp"
#include "yaml_parser/event.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace yaml_parser {

namespace event_iter::flow {
/// The reading of one flow collection between the steps of a large one (flow.cpp).
class FlowScan;
struct FlowScanDeleter {
  void operator()(FlowScan* scan) const;
};
} // namespace event_iter::flow

/// At most this many collections are open at once, block and flow together.
inline constexpr std::size_t max_open_collections = 512;

enum class IterState : std::uint8_t { StreamStart = 0, BetweenDocs = 1, InDocument = 2, Done = 3 };

enum class CollectionKind : std::uint8_t { Sequence = 0, Mapping = 1 };

/// One open block collection.
struct CollectionEntry {
  CollectionKind kind = CollectionKind::Mapping;
  /// Mapping: 0 awaiting a key, 1 awaiting the value of the last key.
  /// Sequence: 0 the current entry has no node yet, 1 it has one.
  std::uint8_t phase = 0;
  std::uint8_t has_entry = 0; ///< mappings: the mapping has had a key
  std::size_t indent = 0;     ///< column of the keys or "-" indicators
  /// Mappings in phase 1: the last key's ":" has not come yet. After a "?" key nothing but that
  /// ":" line or the next key may follow at or deeper than the mapping's indentation; after a
  /// flow or alias key the ":" is the rest of the key's line.
  std::uint8_t awaits_indicator = 0;
};

/// Standalone: the property stood alone on its line (it belongs to a collection starting on a
/// later line); Inline: other content followed it on its line.
enum class PropertyState : std::uint8_t { Standalone = 0, Inline = 1 };

struct PendingAnchor {
  PropertyState state = PropertyState::Inline;
  Span span;             ///< "&" and the name
  std::string_view name; ///< refers to the source
};

struct PendingTag {
  PropertyState state = PropertyState::Inline;
  Span span;          ///< the tag as written
  MaybeOwnedText tag; ///< the resolved tag
};

class EventIter {
public:
  /// Borrows `text` for the iterator's whole life; reads nothing yet.
  explicit EventIter(std::string_view text) : lexer(text), text(text) {}
  /// The same over a text whose one-pass check is already done.
  EventIter(std::string_view text, bool all_printable) : lexer(text, all_printable), text(text) {}

  /// The next item: nothing when the stream is over. After an error only events that were
  /// already queued come out, then nothing. Inline: most calls only take a queued event.
  std::optional<EventResult> next() {
    if (!queue.empty())
      return take_front();
    return next_stepping();
  }
  /// The oldest queued event, moved out of the queue (which must not be empty) into the answer,
  /// which is built in place: one move of the event instead of three. The kinds of block
  /// documents (scalars, collection starts and ends) are moved as what they are, without a call
  /// through a jump on the kind.
  std::optional<EventResult> take_front() {
    EventItem& from = queue.front();
    Event::Kind& kind = from.first.kind;
    if (auto* scalar = std::get_if<Event::Scalar>(&kind))
      return take_front_as(from, *scalar);
    if (auto* end = std::get_if<Event::MappingEnd>(&kind))
      return take_front_as(from, *end);
    if (auto* start = std::get_if<Event::MappingStart>(&kind))
      return take_front_as(from, *start);
    if (auto* end = std::get_if<Event::SequenceEnd>(&kind))
      return take_front_as(from, *end);
    if (auto* start = std::get_if<Event::SequenceStart>(&kind))
      return take_front_as(from, *start);
    std::optional<EventResult> front{std::in_place, std::in_place_index<0>, std::move(from)};
    queue.pop_front();
    return front;
  }
  /// `take_front` for the oldest event, `from`, whose kind is `alternative`.
  template <class T> std::optional<EventResult> take_front_as(EventItem& from, T& alternative) {
    // The answer's default event (a stream start) owns nothing: the event is built over it.
    std::optional<EventResult> front{std::in_place, std::in_place_index<0>};
    EventItem& to = *std::get_if<EventItem>(&*front);
    std::construct_at(&to.first.kind, std::in_place_type<T>, std::move(alternative));
    to.second = from.second;
    queue.pop_front();
    return front;
  }
  /// One step inside a document; nothing means the loop goes on.
  std::optional<EventResult> step_in_document();
  /// A scalar node from the next line (or the scalar written after "---"), carrying the pending
  /// properties; nothing when no scalar starts there.
  Scanned<EventItem> try_consume_scalar(std::size_t parent_indent, std::size_t block_parent_indent);
  /// The pending anchor and tag as event properties (both taken); where one is absent, the one
  /// reserved for a collection that did not come is taken instead.
  std::unique_ptr<EventMeta> take_pending_meta();

  /// Closes every open block collection at `offset`, innermost first, queuing their ends.
  void close_all_collections(std::uint32_t offset);
  /// Closes open block collections while the innermost one's indent is at least `column`.
  void close_collections_at_or_above(std::size_t column, std::uint32_t offset);
  /// Properties of a block collection being opened: those reserved for a collection first, else
  /// the pending ones (only those that stood on their own line when `standalone_only`). Taken.
  std::unique_ptr<EventMeta> take_collection_meta(bool standalone_only);
  /// Ends the open "?" key; an outer mapping's "?" key whose content held it is open again.
  void clear_explicit_key();
  /// Turns the lexer's pending same-line comment into a queued comment event.
  void drain_trailing_comment();
  /// Queues an empty plain scalar at (a, b) carrying the pending anchor and tag (both taken).
  void push_empty_scalar_with_pending_properties(std::uint32_t a, std::uint32_t b);
  /// Ends the open "?" entry whose key showed nothing: an empty key at `offset` with the pending
  /// properties, and an empty value.
  void push_empty_explicit_entry(std::uint32_t offset);
  /// An empty node at `at` for the entry that the next line ends, with the properties that stood
  /// on lines of their own; properties written on the next line stay for that line's node.
  void push_empty_node_before_line(std::uint32_t at);
  /// Whether the innermost open collection is a block sequence at `column` whose parent is a
  /// mapping at the same column (a sequence written at its key's indentation).
  bool ends_sequence_at_parent_key(std::size_t column) const;
  /// Closes that sequence at `here` because the parent's next key has come: the parent awaits
  /// that key (or, when the sequence was an open "?" key's content, its ":").
  void end_sequence_at_parent_key(std::uint32_t here);

  /// Step for a line whose first character after its blanks is "&": records the anchor as pending
  /// (or reserves an older one for a collection) and pushes the rest of the line back as the next
  /// line. std::nullopt to go on; an error has set `state` to `IterState::Done`.
  std::optional<Error> handle_anchor_property_line();
  /// Step for a line whose first character after its blanks is "!": the same for a tag, resolved
  /// with `directive_scope` as the line is read.
  std::optional<Error> handle_tag_property_line();

  // Block and flow collection handlers (declared here for the dispatch; defined in
  // block/mapping.cpp, block/sequence.cpp and flow.cpp).
  /// A line holding a mapping key ("? ", ": " or an implicit key); `indent` is the line's indent,
  /// `start_pos` the position of its first character after the indentation.
  std::optional<Error> handle_mapping_entry(std::size_t indent, Pos start_pos);
  /// The whole step for the most common line of block documents, a plain implicit key with an
  /// empty, plain, one-line quoted or pushed-back value, taken when every check the ordinary step
  /// makes is known to pass; it also opens or closes the block mappings around the key in the same
  /// step where no error can follow. False (nothing changed) when the ordinary step must read the
  /// line; true when the line was handled, `error` then set if it failed (state Done). O(length of
  /// the line).
  bool try_key_line_shortcut(const Line& peeked, std::optional<Error>& error);
  /// (indent, position of the "-") when the next line is a block sequence entry.
  std::optional<std::pair<std::size_t, Pos>> peek_sequence_entry();
  std::optional<Error> handle_sequence_entry(std::size_t indent, Pos start_pos);
  /// Records in the innermost block collection that a node (scalar or alias) was read.
  void tick_mapping_phase_after_scalar();
  /// A flow collection starting at the next line's first "[" or "{", or the rest of the one
  /// whose reading stopped to let the queue be read (`flow_collection_open`).
  std::optional<Error> handle_flow_collection();
  /// A large flow collection's reading stopped and goes on at the next step.
  bool flow_collection_open() const { return suspended_flow_ != nullptr; }
  /// The next line's first character after its spaces is ":" alone or followed by a blank or a
  /// break. False when there is no next line.
  bool is_value_indicator_line() const;
  /// Takes a ":" line (the value of an explicit or a deeper-written key): pushes the value back
  /// as a line whose indent counts from `base_indent`, or, for ":" alone, moves the innermost
  /// mapping to its value. An error has set `state` to Done.
  std::optional<Error> consume_explicit_value_line(std::size_t base_indent);
  /// The innermost block mapping now awaits the value of its last key.
  void advance_mapping_to_value();
  /// The innermost block collection is a mapping whose "?" key is complete and whose ":" has
  /// not come (see `CollectionEntry::awaits_indicator`).
  bool awaits_value_indicator() const {
    return !stack.empty() && stack.back().kind == CollectionKind::Mapping &&
           stack.back().phase == 1 && stack.back().awaits_indicator;
  }
  /// `line_mapping::find_value_indicator_offset(t)`, remembered for the last text asked about:
  /// the dispatch and the mapping handler ask about the same line one after the other. `t` must
  /// be a view into the iterator's text (same address and size, same bytes).
  std::optional<std::size_t> value_indicator_offset(std::string_view t);
  /// `lexer::plain::scan_plain_line_block(t).size()`, remembered for the last text asked about
  /// (same contract as `value_indicator_offset`): the dispatch, the key check and the value
  /// look at the same text one after the other. O(length of t) when not remembered.
  std::size_t plain_line_length(std::string_view t);

  Lexer lexer;
  EventQueue queue;
  std::vector<CollectionEntry> stack;
  std::optional<std::size_t> explicit_key_indent;
  /// Indents of outer mappings whose "?" key was being read when an inner "?" key opened.
  std::vector<std::size_t> outer_explicit_keys;
  bool explicit_key_content = false;
  std::optional<std::size_t> inline_mapping_indent;
  std::optional<PendingAnchor> pending_anchor;
  std::optional<PendingTag> pending_tag;
  std::optional<std::pair<std::string_view, std::optional<Span>>> collection_anchor;
  std::optional<MaybeOwnedText> collection_tag;
  std::optional<Span> collection_tag_loc;
  DirectiveScope directive_scope;
  std::string_view text;
  bool root_complete = false;
  IterState state = IterState::StreamStart;
  /// Set when the text is refused before any scanning (not UTF-8, too large): the first item.
  std::optional<Error> input_error;

private:
  /// `next` once the queue is empty: steps until an item comes out. Kept apart so that taking a
  /// queued event stays a short call.
  [[gnu::noinline]] std::optional<EventResult> next_stepping();
  std::optional<EventResult> step_between_docs();
  std::optional<EventResult> stop_with_syntax_error(std::string message, Pos at, bool take_line);
  std::optional<EventResult> stop_with_error(Error error);
  /// After a "---" line: the plain scalar written on the marker's own line becomes the root now,
  /// folding any continuation lines, so no later line can slip in front of it.
  std::optional<EventResult> read_marker_line_scalar();
  /// At the end of a document's content (end of input or a marker): closes every open collection;
  /// properties still waiting become the empty root node, or an error when the root is complete.
  std::optional<EventResult> close_document_content();
  std::optional<EventResult> step_default_path(const Line& line);
  std::optional<EventResult> step_alias(const Line& line);
  /// A line of the text after a complete "?" key whose ":" has not come: deeper content, or
  /// content at the key's indentation that is not a key, is an error. `first` is the index of
  /// the line's first character after its indentation.
  std::optional<EventResult> check_line_after_explicit_key(const Line& line, std::size_t first);
  /// The indentation errors of content lines, for a property line of the text.
  std::optional<EventResult> check_property_line_indent(const Line& line);
  void close_entry(const CollectionEntry& entry, std::uint32_t offset);
  /// Records that the collection just closed was a node of the innermost open one.
  void note_closed_child();
  // Parts of the block handlers (block/mapping.cpp, block/sequence.cpp).
  /// What a key line leads to once `settle_key_line` has looked at the open collections.
  enum class KeyLine : std::uint8_t {
    Settled,      ///< events were queued (ends, an empty node) or the line was taken
    KeyOfTop,     ///< the line holds the next key of the innermost mapping
    OpensMapping, ///< the line's key opens a new block mapping
  };
  /// For a line whose content is a node and no key: closes the collections a dedent ends (their
  /// ends go out first; the answer is then an empty step and the line is read again) and refuses
  /// content where the open collection expects a key or an entry. Nothing when the node may be
  /// read; else what the step answers.
  std::optional<std::optional<EventResult>> settle_node_line(const Line& line, std::uint32_t p);
  /// The part of a key line's step that every kind of key shares (implicit, "?", alias):
  /// closes deeper collections, supplies an empty key or value that a missing node implies,
  /// takes a ":" value line, and refuses a key where none may stand. `eff` is the column the
  /// key's mapping has; an error has set `state` to Done.
  std::optional<Error> settle_key_line(std::size_t indent, std::size_t eff, Pos start_pos,
                                       KeyLine& where);
  /// Takes one key line ("?" line or implicit key) of the mapping at indent `eff`.
  std::optional<Error> consume_mapping_entry(std::size_t indent, std::size_t eff);
  /// The byte length of `value` (the rest of a key line after ": ", the key line taken) when it
  /// is a plain scalar that ends on this line and that the plain scanner would take as it is;
  /// 0 (no such scalar is empty) when the ordinary step must read it. A comment after the scalar
  /// ends it too: `comment` is then set to the index of its "#" in `value` (else npos); the
  /// caller queues it after the scalar, as the scanner would. O(length of the value). A plain
  /// length, not an optional one: the optional's flag, stored as a byte and returned in a
  /// register with the length, was read back whole from memory, which stalls on every key line.
  std::size_t one_line_plain_value(std::string_view value, std::size_t& comment);
  /// Opens a block mapping at `eff` for the current line, which is read again as its key.
  std::optional<Error> open_block_mapping(std::size_t eff, Pos start_pos);
  /// Takes the "-" of an entry of the sequence at `indent`.
  std::optional<Error> consume_sequence_dash(std::size_t indent);
  /// After a "- " whose rest was pushed back: reads a one-line plain scalar at once.
  std::optional<Error> try_dash_plain_scalar(std::size_t indent);
  /// Sets `state` to Done and answers the syntax error.
  Error fail_block(std::string message, Pos at);

  /// `line_mapping::find_value_indicator_offset(t)` for a non-empty `t`, through the plain scan
  /// of the line where it starts like a plain scalar.
  std::optional<std::size_t> find_value_indicator(std::string_view t);

  // The flow collection whose reading goes on at the next step; empty otherwise.
  std::unique_ptr<event_iter::flow::FlowScan, event_iter::flow::FlowScanDeleter> suspended_flow_;
  // The last answer of `value_indicator_offset` and the text it is for.
  const char* indicator_memo_data_ = nullptr;
  std::size_t indicator_memo_size_ = 0;
  std::optional<std::size_t> indicator_memo_;
  // The last answer of `plain_line_length` and the text it is for.
  const char* plain_memo_data_ = nullptr;
  std::size_t plain_memo_size_ = 0;
  std::size_t plain_memo_length_ = 0;
};

} // namespace yaml_parser
