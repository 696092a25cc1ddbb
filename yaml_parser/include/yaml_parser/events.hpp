// The event stream for readers outside the parser: `EventStream` pulls the events of one text,
// each with its span, up to the end or the first error. It is the same step machine the loader
// runs, behind one pointer, so its users see neither the lexer nor the iterator's state.
#pragma once

#include "yaml_parser/error.hpp"
#include "yaml_parser/event.hpp"
#include "yaml_parser/pos.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace yaml_parser {

class EventIter;

/// An event and the bytes of the text it covers.
using EventItem = std::pair<Event, Span>;
/// One item of the event stream: an event with its span, or the error that ends the stream.
using EventResult = std::variant<EventItem, Error>;

/// A pull stream over the events of a text, which it borrows for its whole life. Not copyable;
/// movable. A text that is not UTF-8 or is 4 GiB or larger yields one error and nothing else.
/// Cost: one allocation to start; then what the loader pays per event.
class EventStream {
public:
  explicit EventStream(std::string_view text);
  ~EventStream();
  EventStream(EventStream&&) noexcept;
  EventStream& operator=(EventStream&&) noexcept;

  /// The next event with its span, or the error that ends the stream; nothing once the stream
  /// is over (after the stream-end event or an error).
  std::optional<EventResult> next();

private:
  std::unique_ptr<EventIter> iter_;
};

} // namespace yaml_parser
