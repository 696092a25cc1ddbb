// The parser's public entry: `parse_events` turns one text into the lazy stream of YAML events
// with exact spans, or stops at its first error.
#pragma once

#include "event_iter/state.hpp"

#include <string_view>

namespace yaml_parser {

/// An iterator over the events of `text`, which it borrows for its whole life. Reads nothing
/// yet: all work happens in `EventIter::next`. A text that is not UTF-8 or is 4 GiB or larger
/// yields one error and nothing else.
EventIter parse_events(std::string_view text);

} // namespace yaml_parser
