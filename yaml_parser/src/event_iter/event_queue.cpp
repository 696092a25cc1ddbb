// The segments a finished event queue leaves for the next one on the same thread, and the
// queue's moves of waiting events.
#include "event_iter/event_queue.hpp"

namespace yaml_parser {

namespace {

// Segments of default events; one list per thread, so no lock.
thread_local std::vector<std::unique_ptr<EventItem[]>> kept_segments;

} // namespace

EventQueue::EventQueue() { segments_.swap(kept_segments); }

EventQueue::~EventQueue() {
  if (segments_.size() <= kept_segments.size())
    return;
  truncate(0);
  constexpr std::size_t most = max_kept_queue_bytes / (segment_events * sizeof(EventItem));
  if (segments_.size() > most)
    segments_.resize(most);
  kept_segments.swap(segments_);
}

void EventQueue::grow() { segments_.push_back(std::make_unique<EventItem[]>(segment_events)); }

void EventQueue::insert(std::size_t index, EventItem item) {
  slot(); // a default event at the back, then every event from `index` on moves up one
  for (std::size_t i = size() - 1; i > index; --i)
    (*this)[i] = std::move((*this)[i - 1]);
  (*this)[index] = std::move(item);
}

void EventQueue::truncate(std::size_t index) {
  for (std::size_t i = index; i < size(); ++i)
    (*this)[i] = EventItem{};
  end_ = head_ + index;
  if (head_ == end_)
    head_ = end_ = 0;
}

} // namespace yaml_parser
