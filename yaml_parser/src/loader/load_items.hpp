// Loading from an already prepared item stream: the loader's own tests feed it hand-built event
// lists, which the public `Loader::load` never takes.
#pragma once

#include "event_iter/state.hpp"
#include "yaml_parser/loader.hpp"

#include <string_view>
#include <vector>

namespace yaml_parser {

/// `loader.load(text)`, but over `items` instead of the event stream of `text`.
LoadResult load_items(const Loader& loader, std::string_view text, std::vector<EventResult> items);

} // namespace yaml_parser
