// Closing open block collections (with the empty nodes a dangling entry or key implies) and
// turning a pending same-line comment into an event.
#include "event_iter/state.hpp"

namespace yaml_parser {

namespace {

Event empty_scalar(std::unique_ptr<EventMeta> meta) {
  return Event{Event::Scalar{MaybeOwnedText{}, std::move(meta), ScalarStyle::Plain}};
}

} // namespace

std::unique_ptr<EventMeta> EventIter::take_pending_meta() {
  // Most nodes carry no property: nothing to take, no meta.
  if (!pending_anchor && !pending_tag && !collection_anchor && !collection_tag)
    return nullptr;
  std::optional<std::string_view> anchor;
  std::optional<Span> anchor_loc;
  std::optional<MaybeOwnedText> tag;
  std::optional<Span> tag_loc;
  if (pending_anchor) {
    anchor = pending_anchor->name;
    anchor_loc = pending_anchor->span;
  } else if (collection_anchor) {
    // Reserved for a collection that did not come: the node read instead carries it.
    anchor = collection_anchor->first;
    anchor_loc = collection_anchor->second;
    collection_anchor.reset();
  }
  if (pending_tag) {
    tag = std::move(pending_tag->tag);
    tag_loc = pending_tag->span;
  } else if (collection_tag) {
    tag = std::move(collection_tag);
    tag_loc = collection_tag_loc;
    collection_tag.reset();
    collection_tag_loc.reset();
  }
  pending_anchor.reset();
  pending_tag.reset();
  return event::make_meta(anchor, anchor_loc, std::move(tag), tag_loc);
}

std::unique_ptr<EventMeta> EventIter::take_collection_meta(bool standalone_only) {
  const auto usable = [&](const auto& pending) {
    return pending && (!standalone_only || pending->state == PropertyState::Standalone);
  };
  std::optional<std::string_view> anchor;
  std::optional<Span> anchor_loc;
  std::optional<MaybeOwnedText> tag;
  std::optional<Span> tag_loc;
  if (collection_anchor) {
    anchor = collection_anchor->first;
    anchor_loc = collection_anchor->second;
    collection_anchor.reset();
  } else if (usable(pending_anchor)) {
    anchor = pending_anchor->name;
    anchor_loc = pending_anchor->span;
    pending_anchor.reset();
  }
  if (collection_tag) {
    tag = std::move(collection_tag);
    tag_loc = collection_tag_loc;
    collection_tag.reset();
    collection_tag_loc.reset();
  } else if (usable(pending_tag)) {
    tag = std::move(pending_tag->tag);
    tag_loc = pending_tag->span;
    pending_tag.reset();
  }
  return event::make_meta(anchor, anchor_loc, std::move(tag), tag_loc);
}

void EventIter::push_empty_scalar_with_pending_properties(std::uint32_t a, std::uint32_t b) {
  queue.emplace_back(empty_scalar(take_pending_meta()), Span{a, b});
}

void EventIter::push_empty_explicit_entry(std::uint32_t offset) {
  push_empty_scalar_with_pending_properties(offset, offset);       // the missing key
  queue.emplace_back(empty_scalar(nullptr), Span{offset, offset}); // and its missing value
  clear_explicit_key();
  // The "?" whose content was awaited is gone: a later line at an outer mapping's indentation is
  // not that content.
  explicit_key_content = false;
}

void EventIter::close_entry(const CollectionEntry& entry, std::uint32_t offset) {
  if (entry.kind == CollectionKind::Sequence) {
    // A dangling entry such as "- &a" still gets its node.
    if (pending_anchor || pending_tag)
      push_empty_scalar_with_pending_properties(offset, offset);
    queue.emplace_event(Span{offset, offset}, Event::SequenceEnd{});
    return;
  }
  if (entry.phase == 1) {
    push_empty_scalar_with_pending_properties(offset, offset); // the missing value
  } else if (explicit_key_indent == entry.indent) {
    push_empty_explicit_entry(offset);
  }
  queue.emplace_event(Span{offset, offset}, Event::MappingEnd{});
}

void EventIter::note_closed_child() {
  if (stack.empty())
    return;
  CollectionEntry& parent = stack.back();
  if (parent.kind == CollectionKind::Sequence) {
    parent.phase = 1;
  } else if (parent.phase == 1) {
    parent.phase = 0; // the value is complete
  } else if (explicit_key_indent == parent.indent) {
    parent.phase = 1; // the explicit key is complete
    parent.has_entry = 1;
    parent.awaits_indicator = 1;
    clear_explicit_key();
  }
}

void EventIter::close_collections_at_or_above(std::size_t column, std::uint32_t offset) {
  while (!stack.empty() && stack.back().indent >= column) {
    const CollectionEntry closed = stack.back();
    stack.pop_back();
    close_entry(closed, offset);
    note_closed_child();
  }
}

void EventIter::close_all_collections(std::uint32_t offset) {
  // A sequence parent's phase does not matter here: it is closed next anyway.
  while (!stack.empty()) {
    const CollectionEntry closed = stack.back();
    stack.pop_back();
    close_entry(closed, offset);
    note_closed_child();
  }
}

void EventIter::clear_explicit_key() {
  explicit_key_indent.reset();
  while (!outer_explicit_keys.empty()) {
    const std::size_t outer = outer_explicit_keys.back();
    outer_explicit_keys.pop_back();
    for (const CollectionEntry& entry : stack) {
      if (entry.kind == CollectionKind::Mapping && entry.indent == outer && entry.phase == 0) {
        explicit_key_indent = outer; // its key is still being read
        return;
      }
    }
  }
}

void EventIter::drain_trailing_comment() {
  if (!lexer.pending_comment)
    return;
  const CommentToken comment = *lexer.pending_comment;
  lexer.pending_comment.reset();
  queue.emplace_event(comment.span, Event::Comment{comment.text});
}

} // namespace yaml_parser
