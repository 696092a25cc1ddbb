// The buffer a finished event queue leaves for the next one on the same thread.
#include "event_iter/event_queue.hpp"

namespace yaml_parser {

namespace {

// Emptied, with its capacity kept; one per thread, so no lock.
thread_local std::vector<EventItem> kept_buffer;

} // namespace

EventQueue::EventQueue() { items_.swap(kept_buffer); }

EventQueue::~EventQueue() {
  if (items_.capacity() * sizeof(EventItem) > max_kept_queue_bytes ||
      items_.capacity() <= kept_buffer.capacity()) {
    return;
  }
  items_.clear();
  kept_buffer.swap(items_);
}

} // namespace yaml_parser
