// The iterator's queue of events waiting to be handed out: a vector read from a head index. It
// is emptied (not freed) whenever the last event is taken, so a long stream reuses one buffer
// instead of allocating a block for every few events as a deque does; and a finished queue
// leaves its buffer to the next one on the same thread, so a text parsed again (every edit)
// does not fault in fresh pages for a large flow collection, whose events wait all at once.
#pragma once

#include "yaml_parser/event.hpp"
#include "yaml_parser/events.hpp"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace yaml_parser {

/// The largest queue buffer, in bytes, that a finished queue keeps for the next one on its
/// thread (a 4 MiB flow document needs 72 MiB); a larger one is freed.
inline constexpr std::size_t max_kept_queue_bytes = std::size_t{128} << 20;

/// First-in first-out queue of events with random access to the waiting ones (the flow handler
/// inserts collection starts in front of events it queued earlier). Indices and iterators count
/// from the oldest waiting event. Cost: O(1) at both ends except a growth of the buffer; an
/// insertion moves the events after it.
class EventQueue {
public:
  /// Takes the buffer a finished queue left on this thread, if any.
  EventQueue();
  /// Leaves the buffer (emptied) for the next queue on this thread, unless it is larger than
  /// `max_kept_queue_bytes`.
  ~EventQueue();
  EventQueue(EventQueue&& other) noexcept
      : items_(std::move(other.items_)), head_(std::exchange(other.head_, 0)) {}
  EventQueue& operator=(EventQueue&& other) noexcept {
    items_ = std::move(other.items_);
    head_ = std::exchange(other.head_, 0);
    return *this;
  }

  using iterator = std::vector<EventItem>::iterator;
  using const_iterator = std::vector<EventItem>::const_iterator;

  bool empty() const { return head_ == items_.size(); }
  std::size_t size() const { return items_.size() - head_; }

  EventItem& front() { return items_[head_]; }
  const EventItem& front() const { return items_[head_]; }
  EventItem& back() { return items_.back(); }
  const EventItem& back() const { return items_.back(); }
  EventItem& operator[](std::size_t i) { return items_[head_ + i]; }
  const EventItem& operator[](std::size_t i) const { return items_[head_ + i]; }

  iterator begin() { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  const_iterator end() const { return items_.end(); }

  void push_back(EventItem item) { items_.push_back(std::move(item)); }
  template <class... Args> EventItem& emplace_back(Args&&... args) {
    return items_.emplace_back(std::forward<Args>(args)...);
  }
  /// Appends the event whose kind is `alternative` (an `Event::Scalar`, `Event::MappingEnd`, ...),
  /// moved straight into its place: no whole `Event` is built first and moved again.
  template <class T> void emplace_event(Span span, T&& alternative) {
    EventItem& item = items_.emplace_back();
    item.first.kind.template emplace<std::decay_t<T>>(std::forward<T>(alternative));
    item.second = span;
  }
  iterator insert(const_iterator at, EventItem item) { return items_.insert(at, std::move(item)); }
  iterator erase(const_iterator first, const_iterator last) {
    iterator next = items_.erase(first, last);
    if (empty()) {
      clear();
      return end();
    }
    return next;
  }

  /// Drops the oldest event; the buffer is reset (its memory kept) once nothing waits.
  void pop_front() {
    if (++head_ == items_.size())
      clear();
  }
  /// Removes every waiting event and keeps the buffer's memory.
  void clear() {
    items_.clear();
    head_ = 0;
  }

private:
  std::vector<EventItem> items_;
  std::size_t head_ = 0;
};

} // namespace yaml_parser
