// The loader's view of the event stream: one item of look-ahead over `parse_events` (or over a
// prepared list of items, which tests use to feed hand-built streams), plus the comment reads
// the loader needs: runs of comments and the comment on a given line.
#pragma once

#include "event_iter/state.hpp"
#include "yaml_parser/pos.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yaml_parser::loader::stream {

class EventStream {
public:
  /// Pulls from `iter`, which must outlive the stream.
  explicit EventStream(EventIter& iter) : iter_(&iter) {}
  /// Replays `items` in order, then ends.
  explicit EventStream(std::vector<EventResult> items) : items_(std::move(items)) {}

  /// The next item without taking it; nullptr when the stream has ended.
  EventResult* peek() { return peeked_ ? &*lookahead_ : pull_into_lookahead(); }
  /// Takes the next item; nothing when the stream has ended.
  std::optional<EventResult> take();
  /// Drops the next item (after `peek`), without moving it out.
  void skip() {
    peek();
    peeked_ = false;
  }
  /// The next item's event, or nullptr when it is an error or the stream has ended.
  Event* peek_event();

private:
  std::optional<EventResult> pull();
  EventResult* pull_into_lookahead();

  EventIter* iter_ = nullptr;
  std::vector<EventResult> items_;
  std::size_t next_item_ = 0;
  std::optional<EventResult> lookahead_;
  bool peeked_ = false;
};

/// Takes every comment event that directly follows a document start and appends each text,
/// with its "#", to `out`.
void consume_leading_doc_comments(EventStream& stream, std::vector<std::string>& out);
/// Takes a run of consecutive comment events and appends each text after its "#" (the event's
/// view) to `out`.
void consume_leading_comments_slow(EventStream& stream, std::vector<std::string_view>& out);
/// When the next item is a comment event starting on the line of byte offset `at` (the node's
/// last content byte), takes it and gives its text after the "#" (a view into the source);
/// otherwise takes nothing. The line is never computed: only the text between `at` and the
/// comment is read, up to its first line break.
std::optional<std::string_view>
peek_trailing_comment(EventStream& stream, const LineIndex& line_index, std::uint32_t at);

} // namespace yaml_parser::loader::stream
