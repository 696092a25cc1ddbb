#include "analysis/common/comments.hpp"

#include <algorithm>
#include <cstring>

#include "yaml_parser/events.hpp"

namespace analysis::common {

std::vector<yaml_parser::Span> comment_spans(std::string_view text) {
  std::vector<yaml_parser::Span> spans;
  // Every comment starts with "#": without one there is nothing to find.
  if (text.empty() || std::memchr(text.data(), '#', text.size()) == nullptr)
    return spans;
  yaml_parser::EventStream stream(text);
  while (auto item = stream.next()) {
    const auto* event = std::get_if<yaml_parser::EventItem>(&*item);
    if (event == nullptr)
      break; // the first error ends the stream; what was found stays
    if (event->first.is<yaml_parser::Event::Comment>())
      spans.push_back(event->second);
  }
  // The stream hands out comments in text order except where it queues events around them (flow
  // collections); readers rely on the order.
  if (!std::is_sorted(spans.begin(), spans.end(),
                      [](const auto& a, const auto& b) { return a.start < b.start; }))
    std::stable_sort(spans.begin(), spans.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
  return spans;
}

} // namespace analysis::common
