// The record of the pull iterator `EventIter` and its companion types: open block collections,
// node properties waiting for their node, and the iterator's state. The line handlers of the
// event stream all read and write this one record.
#pragma once

#include "event/event.hpp"
#include "event_iter/directive_scope.hpp"
#include "lexer/lexer.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace yaml_parser {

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
  Span span;   ///< the tag as written
  CowText tag; ///< the resolved tag
};

using EventItem = std::pair<Event, Span>;

class EventIter {
public:
  /// Borrows `text` for the iterator's whole life; reads nothing yet.
  explicit EventIter(std::string_view text) : lexer(text), text(text) {}

  /// Closes every open block collection at `offset`, innermost first, queuing their ends.
  void close_all_collections(std::uint32_t offset);
  /// Closes open block collections while the innermost one's indent is at least `column`.
  void close_collections_at_or_above(std::size_t column, std::uint32_t offset);
  /// Turns the lexer's pending same-line comment into a queued comment event.
  void drain_trailing_comment();
  /// Queues an empty plain scalar at (a, b) carrying the pending anchor and tag (both taken).
  void push_empty_scalar_with_pending_properties(std::uint32_t a, std::uint32_t b);

  /// Step for a line whose first character after its blanks is "&": records the anchor as pending
  /// (or reserves an older one for a collection) and pushes the rest of the line back as the next
  /// line. Continue is none; an error has set `state` to `IterState::Done`.
  std::optional<Error> handle_anchor_property_line();
  /// Step for a line whose first character after its blanks is "!": the same for a tag, resolved
  /// with `directive_scope` as the line is read.
  std::optional<Error> handle_tag_property_line();

  Lexer lexer;
  std::deque<EventItem> queue;
  std::vector<CollectionEntry> stack;
  std::optional<std::size_t> explicit_key_indent;
  bool explicit_key_content = false;
  std::optional<std::size_t> inline_mapping_indent;
  std::optional<PendingAnchor> pending_anchor;
  std::optional<PendingTag> pending_tag;
  std::optional<std::pair<std::string_view, std::optional<Span>>> collection_anchor;
  std::optional<CowText> collection_tag;
  std::optional<Span> collection_tag_loc;
  DirectiveScope directive_scope;
  std::string_view text;
  bool root_complete = false;
  IterState state = IterState::StreamStart;

private:
  void close_entry(const CollectionEntry& entry, std::uint32_t offset);
  /// Records that the collection just closed was a node of the innermost open one.
  void note_closed_child();
};

} // namespace yaml_parser
