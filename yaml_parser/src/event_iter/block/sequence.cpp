// Block sequences: the step for a "- " line, which closes deeper collections, opens a sequence or
// starts a further entry, takes the "-" and pushes the entry's node back as a line of its own (a
// one-line plain scalar is read at once), and supplies the empty node of a bare "-".
#include "event_iter/block/mapping.hpp"
#include "event_iter/line_mapping.hpp"
#include "event_iter/state.hpp"
#include "lexer/plain/plain.hpp"

#include "chars/chars.hpp"
#include "yaml_parser/utf8.hpp"

#include <limits>
#include <utility>

namespace yaml_parser {

namespace {

namespace blk = event_iter::block;
namespace lm = event_iter::line_mapping;

bool is_standalone(const auto& property) {
  return property && property->state == PropertyState::Standalone;
}

} // namespace

std::optional<std::pair<std::size_t, Pos>> EventIter::peek_sequence_entry() {
  const Line* line = lexer.buf.peek_next();
  if (!line)
    return std::nullopt;
  const std::string_view content = line->content;
  const std::size_t i = lines::count_indent(content);
  if (i >= content.size() || content[i] != '-')
    return std::nullopt;
  if (i + 1 < content.size() && !blk::is_blank(content[i + 1]))
    return std::nullopt;
  return std::pair{line->indent,
                   Pos{line->pos.byte_offset + i, line->pos.line, line->pos.column + i}};
}

std::optional<Error> EventIter::handle_sequence_entry(std::size_t indent, Pos start_pos) {
  const std::uint32_t here = blk::offset32(lexer.current_pos.byte_offset);

  // Deeper collections end here; the line comes back once their ends are delivered.
  const bool had_open = !stack.empty();
  const std::size_t column =
      indent == std::numeric_limits<std::size_t>::max() ? indent : indent + 1;
  close_collections_at_or_above(column, here);
  if (!queue.empty()) {
    // Closing the last open collection completes the root: nothing may follow it.
    if (had_open && stack.empty())
      root_complete = true;
    return std::nullopt;
  }

  bool open = true;
  if (!stack.empty()) {
    CollectionEntry& top = stack.back();
    if (top.kind == CollectionKind::Mapping) {
      if (top.phase == 1 && top.awaits_indicator && indent == top.indent) {
        // After a complete "?" key only its ":" or the next key may stand at the key's
        // indentation: the sequence would be a value that no ":" introduced.
        const Pos line_start = lexer.buf.peek_next()->pos;
        lexer.consume_line();
        return fail_block("invalid content at block mapping indent level: expected mapping key",
                          line_start);
      }
      if (top.phase == 0 && !explicit_key_content) {
        if (indent == top.indent) {
          // Not a key, so not an entry of this mapping: the same refusal as for any other
          // content at a mapping's indentation while it awaits a key.
          const Pos line_start = lexer.buf.peek_next()->pos;
          lexer.consume_line();
          return fail_block("invalid content at block mapping indent level: expected mapping key",
                            line_start);
        }
        if (top.has_entry) {
          return fail_block("block sequence cannot appear as an implicit mapping key", start_pos);
        }
      }
    } else if (top.indent == indent) {
      top.phase = 0;
      open = false;
    } else if (top.phase == 1) {
      return fail_block("block sequence entry at wrong indentation level", start_pos);
    }
  }

  if (open) {
    if (stack.size() >= max_open_collections) {
      return fail_block("collection nesting depth exceeds limit", start_pos);
    }
    explicit_key_content = false;
    if (!stack.empty() && stack.back().kind == CollectionKind::Sequence)
      stack.back().phase = 1;
    stack.push_back(CollectionEntry{CollectionKind::Sequence, 0, 0, indent});

    auto meta = take_collection_meta(false);
    const std::uint32_t at = blk::offset32(start_pos.byte_offset);
    queue.emplace_back(Event{Event::SequenceStart{std::move(meta), CollectionStyle::Block}},
                       Span{at, at});
  } else if (is_standalone(pending_anchor) || is_standalone(pending_tag)) {
    // A property line stood between the previous entry and this one: it was that entry's node.
    push_empty_scalar_with_pending_properties(here, here);
  }
  return consume_sequence_dash(indent);
}

std::optional<Error> EventIter::consume_sequence_dash(std::size_t indent) {
  const Line* next = lexer.buf.peek_next();
  if (!next) {
    return fail_block("consume_sequence_dash called without a pending line", lexer.current_pos);
  }
  const Line line = *next;
  const std::size_t v = lines::count_indent(line.content);
  if (auto error = blk::check_tab_after_indicator(line, v)) {
    lexer.consume_line();
    state = IterState::Done;
    return error;
  }
  const std::size_t blanks = blk::count_blanks(line.content.substr(v + 1));
  const std::size_t j = v + 1 + blanks;
  lexer.consume_line();
  if (j < line.content.size() && line.content[j] != '#') {
    lexer.prepend_inline_line(blk::rest_of_line(line, j, indent + 1 + blanks));
    if (!pending_anchor && !pending_tag) {
      // An entry that is a mapping ("- name: x") is read on at once, as the next step would
      // read it. Its key opens a mapping deeper than this sequence, where the shortcut raises
      // no error, so nothing can come out ahead of the events queued above.
      std::optional<Error> error;
      if (try_key_line_shortcut(*lexer.buf.peek_next(), error))
        return error;
      return try_dash_plain_scalar(indent);
    }
    return std::nullopt;
  }

  if (j < line.content.size()) {
    if (auto error = blk::queue_line_comment(*this, line, j))
      return error;
  }
  // The entry's node may follow on a deeper line, also past blank and comment lines.
  const auto content_line = blk::next_content_line(lexer.buf);
  if (content_line && content_line->indent > indent)
    return std::nullopt;
  // Otherwise the entry is empty; properties waiting for a node are its properties.
  const std::uint32_t here = blk::offset32(lexer.current_pos.byte_offset);
  push_empty_scalar_with_pending_properties(here, here);
  return std::nullopt;
}

std::optional<Error> EventIter::try_dash_plain_scalar(std::size_t indent) {
  // The scalar written after "- ", read at once instead of at the next step. It is read by the
  // ordinary plain scanner, so it gets every check a plain scalar gets.
  if (lexer.inline_scalar)
    return std::nullopt; // the scanner would hand out that one first
  const Line* rest = lexer.buf.peek_next();
  if (!rest || rest->content.empty())
    return std::nullopt;
  const std::string_view text = rest->content;
  // Indicators that start some other node: the ordinary dispatch reads those.
  if (std::string_view("!\"#%&'*->?@[`{|").find(text[0]) != std::string_view::npos) {
    return std::nullopt;
  }
  if (const auto after = lexer.peek_second_line()) {
    if (after->indent > indent && !lines::is_blank(after->content))
      return std::nullopt;
  }
  if (value_indicator_offset(text) ||
      !lexer::plain::ns_plain_first_block(utf8::decode(text, 0).code_point, text) ||
      plain_line_length(text) == 0) {
    return std::nullopt;
  }

  auto token = lexer.try_consume_plain_scalar(indent);
  if (!token)
    return std::nullopt;
  if (lexer.pending_error) {
    // As on the ordinary path, the scalar is dropped with the error that ends the stream.
    Error error = std::move(*lexer.pending_error);
    lexer.pending_error.reset();
    lexer.pending_comment.reset();
    state = IterState::Done;
    return error;
  }
  queue.emplace_back(
      Event{Event::Scalar{std::move(token->value), take_pending_meta(), ScalarStyle::Plain}},
      token->span);
  tick_mapping_phase_after_scalar();
  drain_trailing_comment();
  return std::nullopt;
}

} // namespace yaml_parser
