/*
 * Puts one slot of look-ahead over an iterator or a prepared vector and reads comments off the
 * front. `peek` fills the slot through `pull_into_lookahead` and `pull`; `take` and `skip` clear
 * `peeked_`, so the next peek pulls again. The comment readers look first and skip only what they
 * accept, so a rejected item stays for the next caller.
 */
#include "loader/stream/stream.hpp"

#include <new>

namespace yaml_parser::loader::stream {

std::optional<EventResult> EventStream::pull() {
  if (iter_ != nullptr)
    return iter_->next();
  if (next_item_ < items_.size())
    return std::move(items_[next_item_++]);
  return std::nullopt;
}

EventResult* EventStream::pull_into_lookahead() {
  // The item is built straight in the look-ahead slot: assigning the returned item instead
  // would move every event once more.
  lookahead_.~optional();
  try {
    new (&lookahead_) std::optional<EventResult>(pull());
  } catch (...) {
    // The old optional is already destroyed here, so an empty one must take its place before the
    // exception leaves; otherwise the stream's destructor would destroy it twice.
    new (&lookahead_) std::optional<EventResult>();
    throw;
  }
  // At the end the look-ahead stays empty, so a later peek asks the stream again.
  peeked_ = lookahead_.has_value();
  return lookahead_ ? &*lookahead_ : nullptr;
}

std::optional<EventResult> EventStream::take() {
  peek();
  peeked_ = false;
  std::optional<EventResult> item = std::move(lookahead_);
  // A moved-from optional still holds a value, so the emptied item is dropped explicitly.
  lookahead_.reset();
  return item;
}

Event* EventStream::peek_event() {
  EventResult* item = peek();
  if (item == nullptr)
    return nullptr;
  auto* event = std::get_if<EventItem>(item);
  return event != nullptr ? &event->first : nullptr;
}

namespace {

std::string with_hash(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  out += '#';
  out += text;
  return out;
}

} // namespace

void consume_leading_comments_slow(EventStream& stream, std::vector<std::string_view>& out) {
  // An error item also ends the run, because `peek_event` gives nullptr for it; it stays in the
  // stream.
  while (const Event* event = stream.peek_event()) {
    const auto* comment = event->get<Event::Comment>();
    if (comment == nullptr)
      return;
    out.push_back(comment->text);
    stream.skip();
  }
}

void consume_leading_doc_comments(EventStream& stream, std::vector<std::string>& out) {
  while (const Event* event = stream.peek_event()) {
    const auto* comment = event->get<Event::Comment>();
    if (comment == nullptr)
      return;
    out.push_back(with_hash(comment->text));
    stream.skip();
  }
}

std::optional<std::string_view>
peek_trailing_comment(EventStream& stream, const LineIndex& line_index, std::uint32_t at) {
  EventResult* item = stream.peek();
  if (item == nullptr)
    return std::nullopt;
  auto* event = std::get_if<EventItem>(item);
  if (event == nullptr)
    return std::nullopt;
  const auto* comment = event->first.get<Event::Comment>();
  if (comment == nullptr)
    return std::nullopt;
  if (!line_index.same_line(at, event->second.start))
    return std::nullopt;
  // Read before `skip`: afterwards the next peek may destroy the event.
  const std::string_view text = comment->text;
  stream.skip();
  return text;
}

} // namespace yaml_parser::loader::stream
