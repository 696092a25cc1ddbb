// The iterator's queue of events waiting to be handed out. A flow collection is read in one step,
// so a large JSON-like document waits in the queue all at once: the events live in fixed-size
// segments, which never move once filled (a growing vector would copy every event at each
// doubling and hold the old and the new buffer together, twice the memory at the worst moment).
// The queue is emptied (not freed) whenever the last event is taken, so a long stream reuses
// its segments; and a finished queue leaves them to the next one on the same thread, so a text
// parsed again (every edit) does not fault in fresh pages for a large flow collection.
#pragma once

#include "yaml_parser/event.hpp"
#include "yaml_parser/events.hpp"

#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace yaml_parser {

/// The largest total of segments, in bytes, that a finished queue keeps for the next one on its
/// thread; the segments beyond it are freed.
inline constexpr std::size_t max_kept_queue_bytes = std::size_t{128} << 20;

/// First-in first-out queue of events with random access to the waiting ones (the flow handler
/// inserts collection starts in front of events it queued earlier). Indices count from the
/// oldest waiting event. Cost: O(1) at both ends; an insertion moves the events after it.
class EventQueue {
public:
  /// Events per segment (a power of two): 72 KiB, few allocations, little slack.
  static constexpr std::size_t segment_events = 1024;

  /// Takes the segments a finished queue left on this thread, if any.
  EventQueue();
  /// Leaves its segments (emptied) for the next queue on this thread, up to
  /// `max_kept_queue_bytes`.
  ~EventQueue();
  EventQueue(EventQueue&& other) noexcept
      : segments_(std::move(other.segments_)), head_(std::exchange(other.head_, 0)),
        end_(std::exchange(other.end_, 0)) {}
  EventQueue& operator=(EventQueue&& other) noexcept {
    segments_ = std::move(other.segments_);
    head_ = std::exchange(other.head_, 0);
    end_ = std::exchange(other.end_, 0);
    return *this;
  }

  /// Reads the waiting events in order, oldest first.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = EventItem;
    using difference_type = std::ptrdiff_t;
    using pointer = const EventItem*;
    using reference = const EventItem&;
    const_iterator() = default;
    const_iterator(const EventQueue* queue, std::size_t index) : queue_(queue), index_(index) {}
    reference operator*() const { return (*queue_)[index_]; }
    pointer operator->() const { return &(*queue_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

  private:
    const EventQueue* queue_ = nullptr;
    std::size_t index_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  bool empty() const { return head_ == end_; }
  std::size_t size() const { return end_ - head_; }

  EventItem& operator[](std::size_t i) { return at(head_ + i); }
  const EventItem& operator[](std::size_t i) const { return at(head_ + i); }
  EventItem& front() { return at(head_); }
  const EventItem& front() const { return at(head_); }
  EventItem& back() { return at(end_ - 1); }
  const EventItem& back() const { return at(end_ - 1); }

  void push_back(EventItem item) { emplace_back(std::move(item)); }
  template <class... Args> EventItem& emplace_back(Args&&... args) {
    EventItem& item = slot();
    if constexpr (std::is_nothrow_constructible_v<EventItem, Args&&...>) {
      // Built in the slot: a temporary item would be moved in and destroyed again. The slot owns
      // nothing (see `segments_`), so it is built over without being destroyed first.
      std::construct_at(&item, std::forward<Args>(args)...);
    } else {
      item = EventItem(std::forward<Args>(args)...);
    }
    return item;
  }
  /// Appends the event whose kind is `alternative` (an `Event::Scalar`, `Event::MappingEnd`, ...),
  /// moved straight into its place: no whole `Event` is built first and moved again, and the
  /// slot, which owns nothing, is not destroyed first (its destruction is a jump on its old kind,
  /// paid for every event). Inlined, so that the alternative is built from the caller's values
  /// where they are instead of being stored to a temporary and read back (its byte-wide fields
  /// then load slowly).
  template <class T> [[gnu::always_inline]] void emplace_event(Span span, T&& alternative) {
    EventItem& item = slot();
    std::construct_at(&item.first.kind, std::in_place_type<std::decay_t<T>>,
                      std::forward<T>(alternative));
    item.second = span;
  }
  /// Appends a scalar without properties whose value is `text`, a view of the source: the scalar
  /// is built in its slot from these values, with no temporary `Event::Scalar` stored and read
  /// back (its byte-wide style then loads slowly).
  [[gnu::always_inline]] void emplace_source_scalar(Span span, std::string_view text,
                                                    ScalarStyle style) {
    EventItem& item = slot();
    // Built empty (which sets its members and zero-fills nothing), then given its text in place
    // of the empty one, which owns nothing: an assignment would be an out-of-line call, and a
    // scalar built from a temporary text would destroy that temporary out of line too.
    Event::Kind* kind = std::construct_at(&item.first.kind, std::in_place_type<Event::Scalar>);
    Event::Scalar& scalar = *std::get_if<Event::Scalar>(kind);
    ::new (static_cast<void*>(&scalar.value)) MaybeOwnedText(MaybeOwnedText::of_view(text));
    scalar.style = style;
    item.second = span;
  }
  /// Inserts `item` before the waiting event at `index` (`size()` appends).
  void insert(std::size_t index, EventItem item);
  /// Removes the waiting events from `index` on.
  void truncate(std::size_t index);

  /// Drops the oldest event, which the caller has moved out (its slot is built over later
  /// without being destroyed, so it must own nothing); the queue is reset (its segments kept)
  /// once nothing waits.
  void pop_front() {
    if (++head_ == end_)
      head_ = end_ = 0;
  }
  /// Removes every waiting event and keeps the segments.
  void clear() { truncate(0); }

private:
  using Segment = std::unique_ptr<EventItem[]>;

  EventItem& at(std::size_t absolute) {
    return segments_[absolute / segment_events][absolute % segment_events];
  }
  const EventItem& at(std::size_t absolute) const {
    return segments_[absolute / segment_events][absolute % segment_events];
  }
  /// The slot after the newest event, now counted as waiting (a segment is added when needed).
  /// Inlined into every append, which is a few stores once the slot is known.
  [[gnu::always_inline]] EventItem& slot() {
    if (end_ == segments_.size() * segment_events)
      grow();
    return at(end_++);
  }
  void grow();

  // Slots outside [head_, end_) own nothing: a taken event was moved out, a removed one reset,
  // so no text or properties wait for the slot's reuse, and a new event is built over the slot
  // without destroying what it held.
  std::vector<Segment> segments_;
  std::size_t head_ = 0; ///< slot of the oldest waiting event
  std::size_t end_ = 0;  ///< slot after the newest
};

} // namespace yaml_parser
