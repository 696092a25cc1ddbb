/*
 * Hands out parse events one at a time from a heap-held iterator, which a move transfers to the
 * new stream.
 */
#include "yaml_parser/events.hpp"

#include "event_iter/parse_events.hpp"

namespace yaml_parser {

EventStream::EventStream(std::string_view text)
    : iter_(std::make_unique<EventIter>(parse_events(text))) {}

// Defaulted here, not inline, because deleting the held EventIter needs its complete type.
EventStream::~EventStream() = default;
EventStream::EventStream(EventStream&&) noexcept = default;
EventStream& EventStream::operator=(EventStream&&) noexcept = default;

std::optional<EventResult> EventStream::next() {
  // A moved-from stream is over.
  return iter_ ? iter_->next() : std::nullopt;
}

} // namespace yaml_parser
