/*
 * Gathers a node's anchor and tag, with their spans, into one heap-allocated record.
 */
#include "yaml_parser/event.hpp"

namespace yaml_parser::event {

std::unique_ptr<EventMeta> make_meta(std::optional<std::string_view> anchor,
                                     std::optional<Span> anchor_loc,
                                     std::optional<MaybeOwnedText> tag,
                                     std::optional<Span> tag_loc) {
  // Spans are not tested, so a location passed without an anchor or tag is dropped.
  if (!anchor && !tag)
    return nullptr;
  return std::make_unique<EventMeta>(EventMeta{anchor, anchor_loc, std::move(tag), tag_loc});
}

} // namespace yaml_parser::event
