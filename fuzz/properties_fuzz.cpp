// Runs directive lines and the property line steps over any text: no crash, no hang, every span
// and every view stays inside the text, and every error ends the iterator.
#include "chars/chars.hpp"
#include "event_iter/directives.hpp"
#include "event_iter/properties.hpp"
#include "event_iter/state.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace yaml_parser;

void require(bool ok) {
  if (!ok)
    std::abort();
}

bool inside(std::string_view text, std::string_view view) {
  return view.empty() ||
         (view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size());
}

bool inside(std::string_view text, Span span) {
  return span.start <= span.end && span.end <= text.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (chars::validate_text(text))
    return 0; // entry points refuse such texts
  EventIter it(text);
  it.state = IterState::BetweenDocs;
  // The first byte picks an enclosing collection, so the indentation rules are exercised too.
  if (size > 0 && (data[0] & 1)) {
    it.stack.push_back(
        CollectionEntry{(data[0] & 2) ? CollectionKind::Sequence : CollectionKind::Mapping,
                        static_cast<std::uint8_t>((data[0] >> 2) & 1), 0,
                        static_cast<std::size_t>((data[0] >> 3) & 3)});
  }
  while (it.state != IterState::Done) {
    const Line* line = it.lexer.buf.peek_next();
    if (!line)
      break;
    const std::size_t first = line->content.find_first_not_of(" \t");
    const char c = first == std::string_view::npos ? '\0' : line->content[first];
    std::optional<Error> error;
    if (line->content.starts_with("%") && it.state == IterState::BetweenDocs) {
      error = event_iter::directives::try_consume_directive_line(it);
      require(it.directive_scope.directive_count <= event_iter::directives::max_directives);
    } else if (c == '&') {
      it.state = IterState::InDocument;
      error = it.handle_anchor_property_line();
    } else if (c == '!') {
      it.state = IterState::InDocument;
      error = it.handle_tag_property_line();
    } else {
      // Stands in for the node that would take the pending properties.
      it.lexer.consume_line();
      it.pending_anchor.reset();
      it.pending_tag.reset();
      it.collection_anchor.reset();
      it.collection_tag.reset();
      it.inline_mapping_indent.reset();
      continue;
    }
    if (error) {
      require(it.state == IterState::Done);
      require(error->pos.byte_offset <= text.size());
      break;
    }
    if (it.pending_anchor) {
      require(inside(text, it.pending_anchor->name) && inside(text, it.pending_anchor->span));
      require(it.pending_anchor->name.size() <= event_iter::properties::max_anchor_bytes);
    }
    if (it.pending_tag) {
      require(inside(text, it.pending_tag->span));
      require(!it.pending_tag->tag.is_view() || inside(text, it.pending_tag->tag.view()));
    }
  }
  return 0;
}
