// Flow collections: the frame of one open "[" or "{" that `EventIter::handle_flow_collection`
// keeps while it reads a flow collection, the limits it enforces, and how many events a large
// collection hands out at a time. The handler itself is an `EventIter` member (state.hpp)
// implemented in flow.cpp.
#pragma once

#include "event_iter/line_mapping.hpp"
#include "event_iter/state.hpp"

#include <cstddef>
#include <optional>

namespace yaml_parser::event_iter::flow {

/// The longest implicit key inside a flow collection, in characters (Unicode scalar values,
/// counted over the source text from the key's first character to its ":"); one more fails.
inline constexpr std::size_t max_implicit_key_chars = line_mapping::max_implicit_key_chars;

/// A flow collection whose queued events reach twice this many stops reading once at least this
/// many of them are final (no later token can change them) and lets the queue be read before it
/// goes on, so the queue of a large JSON-like text stays small. A collection that fails after
/// such a stop has handed out the events before it; one that never queues this many leaves no
/// event behind when it fails.
inline constexpr std::size_t release_events = 1024;

/// One open flow collection, innermost last.
struct FlowFrame {
  CollectionKind kind = CollectionKind::Sequence;

  // Sequence frames.
  bool has_node = false;   ///< the current entry has its node, so a "," may follow
  bool pair_colon = false; ///< the ":" of a single-pair mapping was read, its value is awaited
  bool in_pair = false;    ///< the current entry became a single-pair mapping
  /// Index in the iterator's queue of the current entry's first event.
  std::size_t entry_start = 0;

  // Mapping frames.
  bool awaiting_value = false; ///< a key of the current entry was read, its value was not
  bool has_content = false;    ///< the current entry holds a key or a value
  bool colon_seen = false;     ///< the ":" of the current entry was read
  bool joined_key = false;     ///< the current key was continued from an earlier line
  bool explicit_key = false;   ///< "?" was written in the current entry

  // Both kinds.
  bool plain_tail = false; ///< the last node was a plain scalar that a later line may continue
  /// The last node was a quoted scalar or a flow collection, after which a ":" needs no blank.
  bool json_tail = false;
  /// The last node is a plain scalar that went on from an earlier line to this one.
  bool joined_tail = false;
  /// "?" opened the current entry and its ":" has not come yet (in a sequence the entry is a
  /// single pair from the "?" on).
  bool explicit_entry = false;
  /// Sequence frames: the line on which the current entry's key began.
  std::size_t key_line = 0;
  /// Byte offset (in the text) where the current entry's key began: its first property or node.
  std::optional<std::size_t> key_start;
};

} // namespace yaml_parser::event_iter::flow
