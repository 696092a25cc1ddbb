// Writes parser events in the YAML test suite's event notation (`+STR`, `+DOC ---`, `+MAP {}`,
// `=VAL &a <tag> :text`, `=ALI *a`, ...), one line per event, so parser tests and the public suite
// compare readable text. Comment events have no line; a document without a node gets the empty
// plain scalar the suite writes for it. Test support only: never used by the server.
#pragma once

#include "yaml_parser/error.hpp"
#include "yaml_parser/event.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace yaml_parser::testing {

/// `value` with backslash, NUL, backspace, tab, LF and CR written as `\\ \0 \b \t \n \r`; every
/// other byte is kept as it is.
std::string escape_event_value(std::string_view value);

/// Accumulates the notation of one event stream. Cost: O(length of the written lines).
class EventNotation {
public:
  /// Appends the line(s) for `event`, each ending in "\n"; a comment appends nothing. A
  /// `DocumentEnd` of a document that had no node first appends "=VAL :".
  void add(const Event& event);

  /// Everything written so far.
  const std::string& text() const { return text_; }

private:
  std::string text_;
  bool document_has_node_ = false;
};

/// The notation of a whole stream and the error that ended it, if any.
struct NotationResult {
  std::string events;         ///< lines of the events before the error (or of all events)
  std::optional<Error> error; ///< the first error
  bool truncated = false;     ///< the item limit stopped the stream before its end
};

/// Drains `it` (anything with `next()` answering
/// `std::optional<std::variant<std::pair<Event, Span>, Error>>`, such as `EventIter`) into the
/// notation. The events that come after the first error (those queued before it) are written
/// too; a second error is not. Stops after `max_items` items so that a looping iterator cannot
/// hang a test (then `truncated` is set).
template <class Iter>
NotationResult write_notation(Iter& it, std::size_t max_items = static_cast<std::size_t>(-1)) {
  EventNotation notation;
  NotationResult result;
  for (std::size_t n = 0;; ++n) {
    if (n == max_items) {
      result.truncated = true;
      break;
    }
    auto item = it.next();
    if (!item)
      break;
    if (auto* error = std::get_if<Error>(&*item)) {
      if (result.error)
        break;
      result.error = std::move(*error);
      continue;
    }
    notation.add(std::get<0>(*item).first);
  }
  result.events = notation.text();
  return result;
}

} // namespace yaml_parser::testing
