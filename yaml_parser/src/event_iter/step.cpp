// The running of the event iterator: between documents (comments, directives, markers) and
// inside a document (blank and comment lines, markers, misplaced indentation and characters, and
// the dispatch of every other line to the scalar, alias, property and collection handlers).
#include "chars/chars.hpp"
#include "event_iter/block/mapping.hpp"
#include "event_iter/directives.hpp"
#include "event_iter/line_mapping.hpp"
#include "event_iter/parse_events.hpp"
#include "event_iter/properties.hpp"
#include "lexer/lexer.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <cstring>
#include <limits>
#include <string>

namespace yaml_parser {

namespace {

constexpr std::size_t no_indent = std::numeric_limits<std::size_t>::max();

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

using ascii::is_blank;

std::uint32_t offset32(const Pos& p) { return static_cast<std::uint32_t>(p.byte_offset); }

EventItem item(Event event, std::uint32_t start, std::uint32_t end) {
  return EventItem{std::move(event), Span{start, end}};
}

// "---" alone or followed by a blank.
bool is_marker(std::string_view content, const char* marker) {
  return content.size() >= 3 && content[0] == marker[0] && content[1] == marker[1] &&
         content[2] == marker[2] && (content.size() == 3 || is_blank(content[3]));
}

} // namespace

EventIter parse_events(std::string_view text) {
  // One linear pass checks the bytes and tells the scanners whether they may skip their
  // printable checks; everything else is read lazily, line by line.
  chars::TextCheck check = chars::check_text(text);
  EventIter it(text, check.all_printable);
  it.input_error = std::move(check.error);
  return it;
}

std::optional<EventResult> EventIter::stop_with_error(Error error) {
  state = IterState::Done;
  return EventResult{std::move(error)};
}

std::optional<EventResult> EventIter::stop_with_syntax_error(std::string message, Pos at,
                                                             bool take_line) {
  if (take_line)
    lexer.consume_line();
  return stop_with_error(Error{std::move(message), at, ErrorKind::Syntax});
}

std::optional<EventResult> EventIter::next_stepping() {
  for (;;) {
    if (!queue.empty())
      return take_front();
    // Each step's answer is built in its own variable, not assigned over a shared one.
    switch (state) {
    case IterState::StreamStart:
      if (input_error)
        return stop_with_error(std::move(*input_error));
      state = IterState::BetweenDocs;
      return EventResult{item(Event{Event::StreamStart{}}, 0, 0)};
    case IterState::BetweenDocs:
      if (std::optional<EventResult> result = step_between_docs())
        return result;
      break;
    case IterState::InDocument:
      if (std::optional<EventResult> result = step_in_document())
        return result;
      break;
    case IterState::Done:
      return std::nullopt;
    }
  }
}

std::optional<EventResult> EventIter::read_marker_line_scalar() {
  // A quoted scalar, a flow collection or an alias that the lexer handed back from the marker
  // line is read as what it is; as an implicit key it would start a block mapping on the marker
  // line, and a block collection begins on a line of its own.
  if (!lexer.buf.lookahead.empty() && lexer.buf.lookahead.front().pos.column != 0) {
    namespace lm = event_iter::line_mapping;
    const Line& rest = lexer.buf.lookahead.front();
    const std::string_view t = rest.content;
    const bool key = t[0] == '[' || t[0] == '{' ? lm::starts_with_flow_collection_key(t)
                     : t[0] == '*'              ? lm::starts_with_alias_key(t)
                                                : lm::find_value_indicator_offset(t).has_value();
    if (key) {
      return stop_with_syntax_error("invalid content after document-start marker '---'", rest.pos,
                                    false);
    }
  }
  if (!lexer.inline_scalar)
    return std::nullopt;
  auto scalar = try_consume_scalar(0, no_indent);
  if (auto* error = std::get_if<Error>(&scalar))
    return stop_with_error(std::move(*error));
  if (auto* event = std::get_if<EventItem>(&scalar)) {
    queue.push_back(std::move(*event));
    root_complete = true;
  }
  return std::nullopt;
}

std::optional<EventResult> EventIter::close_document_content() {
  const std::uint32_t p = offset32(lexer.current_pos);
  const bool had_stack = !stack.empty();
  close_all_collections(p);
  if (!pending_anchor && !pending_tag && !collection_anchor && !collection_tag)
    return std::nullopt;
  if (had_stack || root_complete) {
    // A property left after the root's last node has no node to go to: refuse it instead of
    // turning it into a second root.
    std::uint32_t at = UINT32_MAX;
    if (pending_anchor)
      at = std::min(at, pending_anchor->span.start);
    if (pending_tag)
      at = std::min(at, pending_tag->span.start);
    if (collection_anchor && collection_anchor->second)
      at = std::min(at, collection_anchor->second->start);
    if (collection_tag_loc)
      at = std::min(at, collection_tag_loc->start);
    if (at == UINT32_MAX)
      at = p;
    return stop_with_syntax_error("node property is not followed by a node", pos::pos_at(text, at),
                                  false);
  }
  // The root itself: an empty node carrying the properties (also at a marker, so that they do
  // not leak into the next document).
  push_empty_scalar_with_pending_properties(p, p);
  return std::nullopt;
}

std::optional<EventResult> EventIter::step_between_docs() {
  for (;;) {
    lexer.skip_blank_lines_between_docs();
    if (lexer.is_comment_line()) {
      auto comment = lexer.try_consume_comment(max_comment_bytes);
      if (auto* error = std::get_if<Error>(&comment))
        return stop_with_error(std::move(*error));
      const auto& token = std::get<CommentToken>(comment);
      queue.push_back(item(Event{Event::Comment{token.text}}, token.span.start, token.span.end));
      continue;
    }
    const Line* line = lexer.buf.peek_next();
    if (line && starts_with(line->content, "%")) {
      if (auto error = event_iter::directives::try_consume_directive_line(*this)) {
        return stop_with_error(std::move(*error));
      }
      continue;
    }
    break;
  }
  if (!queue.empty())
    return std::nullopt;

  const std::uint32_t p = offset32(lexer.current_pos);
  const bool directives = directive_scope.directive_count > 0;
  const auto need_marker = [&] {
    return stop_with_syntax_error("directives must be followed by a '---' document-start marker",
                                  lexer.current_pos, false);
  };
  if (!lexer.buf.peek_next()) {
    if (directives)
      return need_marker();
    state = IterState::Done;
    return EventResult{item(Event{Event::StreamEnd{}}, p, p)};
  }
  if (lexer.is_directives_end()) {
    const auto [m, after] = lexer.consume_marker_line(false);
    (void)after;
    if (lexer.marker_error) {
      Error error = std::move(*lexer.marker_error);
      lexer.marker_error.reset();
      return stop_with_error(std::move(error));
    }
    state = IterState::InDocument;
    root_complete = false;
    queue.push_back(item(Event{Event::DocumentStart{directive_scope.tag_directives(), true,
                                                    directive_scope.version}},
                         offset32(m), offset32(m) + 3));
    if (auto error = read_marker_line_scalar())
      return error;
    drain_trailing_comment();
    return std::nullopt;
  }
  if (lexer.is_document_end()) {
    if (directives)
      return need_marker();
    lexer.consume_marker_line(true);
    if (lexer.marker_error) {
      Error error = std::move(*lexer.marker_error);
      lexer.marker_error.reset();
      return stop_with_error(std::move(error));
    }
    // A stray "..." between documents is dropped; a comment after it is kept.
    drain_trailing_comment();
    return std::nullopt;
  }
  if (directives)
    return need_marker();
  state = IterState::InDocument;
  root_complete = false;
  return EventResult{item(Event{Event::DocumentStart{{}, false, std::nullopt}}, p, p)};
}

std::optional<EventResult> EventIter::step_in_document() {
  // A large flow collection goes on where its last step stopped, mid-line.
  if (flow_collection_open()) {
    if (auto error = handle_flow_collection())
      return stop_with_error(std::move(*error));
    return std::nullopt;
  }
  // Blank and comment lines, each line's first non-blank found once.
  while (const Line* peeked = lexer.buf.peek_next()) {
    const std::string_view content = peeked->content;
    // A line of the text comes with its leading spaces counted (the indent of a pushed-back rest
    // is a column instead), so only the blanks after them are looked at.
    const std::size_t spaces = lexer.buf.lookahead.empty() ? peeked->indent : 0;
    const std::size_t first =
        spaces + lines::first_non_blank({content.data() + spaces, content.size() - spaces});
    if (first == content.size()) {
      lexer.consume_line();
      continue;
    }
    if (content[first] != '#')
      break;
    if (lexer.all_printable && content.size() - first - 1 <= max_comment_bytes) {
      // Nothing in the comment can fail: queued straight from the line.
      const std::uint32_t hash = offset32(peeked->pos) + static_cast<std::uint32_t>(first);
      queue.emplace_event(Span{hash, hash + static_cast<std::uint32_t>(content.size() - first)},
                          Event::Comment{content.substr(first + 1)});
      lexer.consume_line();
      continue;
    }
    auto comment = lexer.try_consume_comment(max_comment_bytes);
    if (auto* error = std::get_if<Error>(&comment))
      return stop_with_error(std::move(*error));
    const auto& token = std::get<CommentToken>(comment);
    queue.push_back(item(Event{Event::Comment{token.text}}, token.span.start, token.span.end));
  }
  if (!queue.empty())
    return std::nullopt;

  const Line* next_line = lexer.buf.peek_next();
  const std::uint32_t p = offset32(lexer.current_pos);
  if (!next_line) {
    // End of input.
    if (auto error = close_document_content())
      return error;
    queue.push_back(item(Event{Event::DocumentEnd{false}}, p, p));
    queue.push_back(item(Event{Event::StreamEnd{}}, p, p));
    state = IterState::Done;
    return std::nullopt;
  }
  // Most lines of a block document are plain keys: one look settles them.
  if (std::optional<Error> error; try_key_line_shortcut(*next_line, error)) {
    if (error)
      return stop_with_error(std::move(*error));
    return std::nullopt;
  }
  const Line line = *next_line;
  const std::string_view content = line.content;

  if (content[0] == '\t') {
    const std::size_t other = content.find_first_not_of('\t');
    const char c = other == std::string_view::npos ? '\0' : content[other];
    // A flow collection may follow tabs, unless it is a key: its mapping would be indented by
    // them.
    if ((c != '[' && c != ']' && c != '{' && c != '}') ||
        event_iter::line_mapping::is_tab_indented_block_indicator(content.substr(other))) {
      return stop_with_syntax_error("tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
                                    "6.1)",
                                    line.pos, true);
    }
  }
  if (content[0] == '\xEF' && starts_with(content, "\xEF\xBB\xBF")) {
    return stop_with_syntax_error("invalid character U+FEFF in document", line.pos, true);
  }

  if (line.indent == 0) {
    const bool document_end = is_marker(content, "...");
    if (document_end || is_marker(content, "---")) {
      if (auto error = close_document_content())
        return error;
      const auto [m, after] = lexer.consume_marker_line(document_end);
      (void)after;
      if (lexer.marker_error) {
        Error error = std::move(*lexer.marker_error);
        lexer.marker_error.reset();
        return stop_with_error(std::move(error));
      }
      directive_scope = DirectiveScope{};
      const std::uint32_t mo = offset32(m);
      if (document_end) {
        state = IterState::BetweenDocs;
        queue.push_back(item(Event{Event::DocumentEnd{true}}, mo, mo + 3));
      } else {
        root_complete = false;
        queue.push_back(item(Event{Event::DocumentEnd{false}}, mo, mo));
        queue.push_back(item(Event{Event::DocumentStart{{}, true, std::nullopt}}, mo, mo + 3));
        if (auto error = read_marker_line_scalar())
          return error;
      }
      drain_trailing_comment();
      return std::nullopt;
    }
  }

  if (content[0] == '%' && (starts_with(content, "%YAML ") || starts_with(content, "%TAG "))) {
    const auto second = lexer.peek_second_line();
    if (second && is_marker(second->content, "---")) {
      return stop_with_syntax_error(
          "directive '%' is only valid before the document-start marker '---'", line.pos, true);
    }
  }

  if (root_complete && stack.empty()) {
    return stop_with_syntax_error("unexpected content after document root node", line.pos, true);
  }

  // The first character after the leading spaces, then the leading tabs.
  std::size_t first = lines::count_indent(content);
  while (first < content.size() && content[first] == '\t')
    ++first;
  const char c = first < content.size() ? content[first] : '\0';

  if (awaits_value_indicator() && lexer.buf.lookahead.empty() && !is_value_indicator_line()) {
    if (auto error = check_line_after_explicit_key(line, first))
      return error;
  }
  switch (c) {
  case '[':
  case '{':
    if (auto error = handle_flow_collection())
      return stop_with_error(std::move(*error));
    return std::nullopt;
  case ']':
  case '}': {
    std::string message = "unexpected '";
    message += c;
    message += "' outside flow collection";
    return stop_with_syntax_error(std::move(message), line.pos, true);
  }
  case '-':
    if (auto entry = peek_sequence_entry()) {
      if (auto error = handle_sequence_entry(entry->first, entry->second)) {
        return stop_with_error(std::move(*error));
      }
      return std::nullopt;
    }
    break;
  case '*':
    return step_alias(line);
  case '&':
  case '!': {
    // Properties that begin the next key of a mapping whose last value is a sequence written at
    // the key's indentation: the key ends that sequence, as a key without properties does.
    if (lexer.buf.lookahead.empty() && ends_sequence_at_parent_key(line.indent) &&
        event_iter::line_mapping::inline_contains_mapping_key(content)) {
      end_sequence_at_parent_key(offset32(lexer.current_pos));
      return std::nullopt;
    }
    // A line less indented than the innermost collection ends it before its properties are
    // read: they belong to a node of what stays open, never to an entry of the collection the
    // line leaves, nor to the empty value of its last key.
    if (lexer.buf.lookahead.empty() && !stack.empty() && line.indent < stack.back().indent) {
      close_collections_at_or_above(line.indent + 1, offset32(lexer.current_pos));
      if (stack.empty() && !queue.empty())
        root_complete = true;
      if (!queue.empty())
        return std::nullopt;
    }
    if (auto error = check_property_line_indent(line))
      return error;
    // Properties in front of a node that is no key: the node begins at this line's indentation
    // and meets the open collections as any other node does. Read on, a scalar after them became
    // the next key of a mapping that no ":" made it one of. Flow collections and aliases tell for
    // themselves whether they are keys; "?" and "-" after properties have their own checks.
    if (lexer.buf.lookahead.empty()) {
      const std::string_view rest = event_iter::line_mapping::after_properties(line.content);
      const bool indicator = !rest.empty() && (rest[0] == '?' || rest[0] == '-') &&
                             (rest.size() == 1 || is_blank(rest[1]));
      // Properties alone on their line (before a comment at most) belong to a node of a later
      // line, inside the collections this line's indentation leaves open: a dedent closes the
      // others first (the property checks its indentation against what stays open).
      if (rest.empty() || rest[0] == '#') {
        const bool had_stack = !stack.empty();
        close_collections_at_or_above(line.indent + 1, offset32(lexer.current_pos));
        if (had_stack && stack.empty() && !queue.empty())
          root_complete = true;
        if (!queue.empty())
          return std::nullopt;
        // Checked here for all of them: the second of two properties is read from a pushed-back
        // rest, whose indentation is its column.
        if (!stack.empty() && line.indent <= stack.back().indent) {
          const std::size_t blanks = content.find_first_not_of(" \t");
          return stop_with_syntax_error(
              "node property is not indented enough for this context",
              Pos{line.pos.byte_offset + blanks, line.pos.line, line.pos.column + blanks}, false);
        }
      } else if (!indicator && rest[0] != '[' && rest[0] != '{' && rest[0] != '*' &&
                 !event_iter::line_mapping::find_value_indicator_offset(rest)) {
        if (auto settled = settle_node_line(line, offset32(lexer.current_pos)))
          return std::move(*settled);
      }
    }
    // A line of the text level with a key that awaits its value: the properties may begin the
    // next key, but never the value, which is indented more than its key.
    const bool level_with_keys = lexer.buf.lookahead.empty() && !stack.empty() &&
                                 stack.back().kind == CollectionKind::Mapping &&
                                 line.indent == stack.back().indent;
    const bool at_value_level = level_with_keys && stack.back().phase == 1;
    // Likewise a line level with a "?" whose key shows nothing yet: that key is empty.
    const bool at_empty_explicit_key =
        level_with_keys && stack.back().phase == 0 && explicit_key_indent == line.indent;
    // That value (or key) is then empty: properties waiting from earlier lines (after its ":" or
    // "?", or on lines of their own) are its own, and it ends before this line's are read.
    if ((at_value_level || at_empty_explicit_key) &&
        (collection_anchor || collection_tag ||
         (pending_anchor && pending_anchor->state == PropertyState::Standalone) ||
         (pending_tag && pending_tag->state == PropertyState::Standalone))) {
      const std::uint32_t here = offset32(lexer.current_pos);
      if (at_empty_explicit_key) {
        push_empty_explicit_entry(here);
        stack.back().has_entry = 1;
      } else {
        push_empty_scalar_with_pending_properties(here, here);
      }
      stack.back().phase = 0;
      return std::nullopt;
    }
    if (auto error = c == '&' ? handle_anchor_property_line() : handle_tag_property_line()) {
      return stop_with_error(std::move(*error));
    }
    // Content after the properties that is neither a key nor a flow collection (which tells
    // for itself whether it is a key) would become that value.
    const bool content_followed =
        (pending_anchor && pending_anchor->state == PropertyState::Inline) ||
        (pending_tag && pending_tag->state == PropertyState::Inline);
    if (at_value_level && content_followed && inline_mapping_indent != line.indent) {
      return stop_with_syntax_error(
          "invalid content at block mapping indent level: expected mapping key", line.pos, false);
    }
    return std::nullopt;
  }
  default:
    break;
  }
  return step_default_path(line);
}

std::optional<EventResult> EventIter::step_default_path(const Line& line) {
  const std::string_view content = line.content;
  const std::uint32_t p = offset32(lexer.current_pos);

  // A key line first: most lines of a block document are one.
  const std::size_t spaces = lines::count_indent(content);
  const std::string_view t = content.substr(spaces);
  const Pos start{line.pos.byte_offset + spaces, line.pos.line, line.pos.column + spaces};
  if (!t.empty()) {
    const bool explicit_key = t[0] == '?' && (t.size() == 1 || t[1] == '\t' || t[1] == ' ' ||
                                              t[1] == '\n' || t[1] == '\r');
    if (explicit_key || value_indicator_offset(t)) {
      if (auto error = handle_mapping_entry(line.indent, start))
        return stop_with_error(std::move(*error));
      return std::nullopt;
    }
  }

  if (auto settled = settle_node_line(line, p))
    return std::move(*settled);

  // What is left may only be a scalar.
  const std::size_t parent = stack.empty() ? 0 : stack.back().indent;
  const std::size_t block_parent = stack.empty() ? no_indent : stack.back().indent;
  auto scalar = try_consume_scalar(parent, block_parent);
  if (auto* error = std::get_if<Error>(&scalar))
    return stop_with_error(std::move(*error));
  if (auto* event = std::get_if<EventItem>(&scalar)) {
    tick_mapping_phase_after_scalar();
    drain_trailing_comment();
    if (stack.empty())
      root_complete = true;
    return EventResult{std::move(*event)};
  }
  // No scanner accepts the line: it starts with a character that may not stand there. Dropping
  // the line would lose its text silently.
  const std::size_t f = content.find_first_not_of(" \t");
  const std::size_t at_index = f == std::string_view::npos ? 0 : f;
  if (content.substr(0, at_index).find('\t') != std::string_view::npos) {
    return stop_with_syntax_error("tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
                                  "6.1)",
                                  line.pos, true);
  }
  const Pos at{line.pos.byte_offset + at_index, line.pos.line,
               line.pos.column + pos::column_at(content, at_index)};
  std::string message = "invalid character ";
  message += chars::code_point_text(utf8::decode(content, at_index).code_point);
  message += " in document";
  return stop_with_syntax_error(std::move(message), at, true);
}

std::optional<std::optional<EventResult>> EventIter::settle_node_line(const Line& line,
                                                                      std::uint32_t p) {
  // A dedent closes the collections this line is not part of; the line is looked at again.
  // Closing the last open collection completes the root, whatever its indentation: a line after
  // it would otherwise start a second root silently.
  const bool had_stack = !stack.empty();
  const std::size_t column = line.indent == no_indent ? no_indent : line.indent + 1;
  close_collections_at_or_above(column, p);
  if (had_stack && stack.empty() && !queue.empty())
    root_complete = true;
  if (!queue.empty())
    return std::optional<EventResult>{};

  // Content where the open collection expects a key or an entry would build a wrong tree.
  if (!stack.empty()) {
    const CollectionEntry& e = stack.back();
    if (e.kind == CollectionKind::Mapping && e.phase == 1 && line.indent == e.indent &&
        lexer.buf.lookahead.empty()) {
      // A value must be indented more than its key (only a "- " sequence may stand level with
      // it); read as the value, this line would build a wrong tree without a word.
      return stop_with_syntax_error(
          "invalid content at block mapping indent level: expected mapping key", line.pos, true);
    }
    if (e.kind == CollectionKind::Mapping && e.phase == 0) {
      if (line.indent == e.indent) {
        return stop_with_syntax_error(
            "invalid content at block mapping indent level: expected mapping key", line.pos, true);
      }
      if (e.has_entry && line.indent > e.indent && lexer.buf.lookahead.empty() &&
          !explicit_key_content) {
        return stop_with_syntax_error("unexpected indented content after mapping value", line.pos,
                                      true);
      }
    } else if (e.kind == CollectionKind::Sequence && line.indent == e.indent) {
      return stop_with_syntax_error("invalid content at block sequence indent level: expected '- '",
                                    line.pos, true);
    } else if (e.kind == CollectionKind::Sequence && e.phase == 1 && line.indent > e.indent &&
               lexer.buf.lookahead.empty()) {
      // The entry already has its node (a dedent may just have closed it): read on, this line
      // would become an entry that no "-" introduced.
      return stop_with_syntax_error("unexpected indented content after sequence entry", line.pos,
                                    true);
    }
  }
  return std::nullopt;
}

std::optional<EventResult> EventIter::check_line_after_explicit_key(const Line& line,
                                                                    std::size_t first) {
  // A complete "?" key is followed by its ":" line or by the next key. Read as the key's value,
  // a line of other content would build a value that no ":" introduced.
  const std::size_t key_indent = stack.back().indent;
  if (line.indent < key_indent)
    return std::nullopt; // ends the mapping
  if (line.indent > key_indent) {
    return stop_with_syntax_error("unexpected indented content after explicit mapping key",
                                  line.pos, true);
  }
  const std::string_view t = line.content.substr(first);
  const bool explicit_key = t[0] == '?' && (t.size() == 1 || is_blank(t[1]));
  // Alias and flow keys are told apart from other nodes by their own handlers, also a flow key
  // after properties ("!t [a]: b").
  const std::string_view node = event_iter::line_mapping::after_properties(t);
  const bool flow = !node.empty() && (node[0] == '[' || node[0] == '{');
  if (explicit_key || t[0] == '*' || flow ||
      event_iter::line_mapping::inline_contains_mapping_key(t)) {
    return std::nullopt;
  }
  return stop_with_syntax_error(
      "invalid content at block mapping indent level: expected mapping key", line.pos, true);
}

std::optional<EventResult> EventIter::check_property_line_indent(const Line& line) {
  // Only lines of the text: a pushed-back rest ("- &a", "key: !t") belongs to its indicator.
  if (stack.empty() || !lexer.buf.lookahead.empty())
    return std::nullopt;
  const CollectionEntry& e = stack.back();
  if (e.kind == CollectionKind::Sequence) {
    if (line.indent == e.indent) {
      return stop_with_syntax_error("invalid content at block sequence indent level: expected '- '",
                                    line.pos, true);
    }
    if (e.phase == 1 && line.indent > e.indent) {
      // The entry already has its node: a property here has nothing to attach to.
      return stop_with_syntax_error("unexpected indented content after sequence entry", line.pos,
                                    true);
    }
  } else if (e.phase == 0 && e.has_entry && line.indent > e.indent && !explicit_key_content) {
    return stop_with_syntax_error("unexpected indented content after mapping value", line.pos,
                                  true);
  }
  return std::nullopt;
}

std::optional<EventResult> EventIter::step_alias(const Line& line) {
  const std::string_view content = line.content;
  std::size_t blanks = 0;
  while (blanks < content.size() && is_blank(content[blanks]))
    ++blanks;
  const Pos star{line.pos.byte_offset + blanks, line.pos.line, line.pos.column + blanks};
  // Properties on lines of their own may belong to a mapping this alias key opens (below).
  if (pending_tag && pending_tag->state == PropertyState::Inline)
    return stop_with_syntax_error("alias node cannot have a tag property", star, false);
  if (pending_anchor && pending_anchor->state == PropertyState::Inline) {
    return stop_with_syntax_error("alias node cannot have an anchor property", star, false);
  }
  const std::string_view after_star = content.substr(blanks + 1);
  auto scanned = event_iter::properties::scan_anchor_name(after_star, star);
  if (auto* error = std::get_if<Error>(&scanned))
    return stop_with_error(std::move(*error));
  const std::string_view name = std::get<std::string_view>(scanned);
  std::size_t r_at = blanks + 1 + name.size();
  while (r_at < content.size() && is_blank(content[r_at]))
    ++r_at;
  const std::string_view r = content.substr(r_at);
  const bool is_key = event_iter::line_mapping::starts_with_value_indicator(r);
  if (is_key && lexer.buf.lookahead.empty() &&
      content.substr(0, blanks).find('\t') != std::string_view::npos) {
    // The key's mapping would be indented by the tab.
    return stop_with_syntax_error("tabs are not allowed as indentation (YAML 1.2 \xC2\xA7"
                                  "6.1)",
                                  line.pos, true);
  }
  if (is_key) {
    // As after any implicit key, the value on the key's line may not open a block collection.
    std::size_t v = 1;
    while (v < r.size() && is_blank(r[v]))
      ++v;
    if (v < r.size() && r[v] != '#' &&
        event_iter::block::opens_block_collection(*this, r.substr(v))) {
      const std::size_t at = r_at + v;
      return stop_with_syntax_error(
          "block node cannot appear as inline value; use a new line or a flow node",
          Pos{line.pos.byte_offset + at, line.pos.line,
              line.pos.column + pos::column_at(content, at)},
          true);
    }
  }

  KeyLine where = KeyLine::Settled;
  if (is_key) {
    // An alias key meets the open collections as any other key does.
    const std::size_t eff = inline_mapping_indent.value_or(line.indent);
    if (auto error = settle_key_line(line.indent, eff, star, where))
      return stop_with_error(std::move(*error));
    if (where == KeyLine::Settled)
      return std::nullopt;
    inline_mapping_indent.reset();
    // The alias and the blanks before its ":" are the key's text: the limit holds for them too.
    if (event_iter::line_mapping::exceeds_implicit_key_limit(
            content.substr(blanks, r_at - blanks))) {
      const Pos colon{line.pos.byte_offset + r_at, line.pos.line,
                      line.pos.column + pos::column_at(content, r_at)};
      return stop_with_syntax_error(event_iter::line_mapping::block_key_too_long, colon, true);
    }
  }
  if (where == KeyLine::OpensMapping) {
    if (stack.size() >= max_open_collections) {
      return stop_with_syntax_error("collection nesting depth exceeds limit", star, false);
    }
    // As for a mapping opened by any other first key: reserved collection properties, else
    // those that stood on a line of their own (one beside the alias was refused above).
    const std::uint32_t s = offset32(star);
    queue.push_back(
        item(Event{Event::MappingStart{take_collection_meta(true), CollectionStyle::Block}}, s, s));
    if (!stack.empty() && stack.back().kind == CollectionKind::Sequence)
      stack.back().phase = 1;
    stack.push_back(CollectionEntry{CollectionKind::Mapping, 0, 0, line.indent});
    return std::nullopt;
  }

  if (!is_key && awaits_value_indicator() && lexer.buf.lookahead.empty() &&
      line.indent == stack.back().indent) {
    // Not a key, and no ":" came for the complete "?" key before it.
    return stop_with_syntax_error(
        "invalid content at block mapping indent level: expected mapping key", line.pos, true);
  }
  if (!is_key) {
    // An alias node meets the open collections as any other node does.
    if (auto settled = settle_node_line(line, offset32(lexer.current_pos)))
      return std::move(*settled);
  }
  const Pos r_pos{line.pos.byte_offset + r_at, line.pos.line,
                  line.pos.column + pos::column_at(content, r_at)};
  if (!r.empty() && !is_key && r[0] != '#') {
    // Text after an alias would otherwise be read as a second node.
    return stop_with_syntax_error("unexpected content after alias node", r_pos, false);
  }
  // Properties waiting for a node cannot go to an alias (a standalone anchor of a mapping opened
  // for this key was taken above).
  if (pending_anchor || collection_anchor) {
    return stop_with_syntax_error("alias node cannot have an anchor property", star, false);
  }
  if (pending_tag || collection_tag) {
    return stop_with_syntax_error("alias node cannot have a tag property", star, false);
  }
  lexer.consume_line();
  if (!r.empty()) {
    const Pos at = r_pos;
    lexer.prepend_inline_line(Line{r, at.byte_offset, at.column, at, line.break_kind});
  }
  tick_mapping_phase_after_scalar();
  if (is_key)
    stack.back().awaits_indicator = 1; // the ":" is the rest of the line
  if (stack.empty())
    root_complete = true; // an alias can be the whole root
  const std::uint32_t s = offset32(star);
  return EventResult{
      item(Event{Event::Alias{name}}, s, s + 1 + static_cast<std::uint32_t>(name.size()))};
}

Scanned<EventItem> EventIter::try_consume_scalar(std::size_t parent_indent,
                                                 std::size_t block_parent_indent) {
  char c = '\0';
  if (!lexer.inline_scalar) {
    if (const Line* line = lexer.buf.peek_next()) {
      const std::size_t first = lines::first_non_blank(line->content);
      if (first < line->content.size())
        c = line->content[first];
    }
  }
  const auto quoted = [&](Scanned<ScalarToken> scanned, ScalarStyle style) -> Scanned<EventItem> {
    if (auto* error = std::get_if<Error>(&scanned))
      return std::move(*error);
    if (std::holds_alternative<std::monostate>(scanned))
      return std::monostate{};
    auto& token = std::get<ScalarToken>(scanned);
    if (lexer.quoted_tail) {
      const QuotedTail tail = *lexer.quoted_tail;
      lexer.quoted_tail.reset();
      std::size_t lead = 0;
      while (lead < tail.text.size() && is_blank(tail.text[lead]))
        ++lead;
      const std::string_view u = tail.text.substr(lead);
      if (!u.empty()) {
        if (u[0] != '#')
          return Error{"unexpected content after quoted scalar", tail.pos, ErrorKind::Syntax};
        if (lead == 0) {
          return Error{"comment requires at least one space before '#'", tail.pos,
                       ErrorKind::Syntax};
        }
        // The comment after the closing quote is a comment event of its own.
        const Pos at{tail.pos.byte_offset + lead, tail.pos.line, tail.pos.column + lead};
        if (auto error = lexer::check_comment_text(u.substr(1),
                                                   Pos{at.byte_offset + 1, at.line, at.column + 1},
                                                   lexer.all_printable)) {
          return std::move(*error);
        }
        lexer.pending_comment = CommentToken{
            u.substr(1), Span{offset32(at), offset32(at) + static_cast<std::uint32_t>(u.size())}};
      }
    }
    return EventItem{Event{Event::Scalar{std::move(token.value), take_pending_meta(), style}},
                     token.span};
  };
  const auto block = [&](Scanned<BlockScalarToken> scanned,
                         ScalarStyle::Kind kind) -> Scanned<EventItem> {
    if (auto* error = std::get_if<Error>(&scanned))
      return std::move(*error);
    if (std::holds_alternative<std::monostate>(scanned))
      return std::monostate{};
    auto& token = std::get<BlockScalarToken>(scanned);
    return EventItem{Event{Event::Scalar{std::move(token.value), take_pending_meta(),
                                         ScalarStyle{kind, token.chomp}}},
                     token.span};
  };
  switch (c) {
  case '"':
    return quoted(lexer.try_consume_double_quoted(!stack.empty(), parent_indent),
                  ScalarStyle::DoubleQuoted);
  case '\'':
    return quoted(lexer.try_consume_single_quoted(parent_indent), ScalarStyle::SingleQuoted);
  case '|':
    return block(lexer.try_consume_literal_block_scalar(block_parent_indent), ScalarStyle::Literal);
  case '>':
    return block(lexer.try_consume_folded_block_scalar(block_parent_indent), ScalarStyle::Folded);
  default:
    break;
  }
  auto plain = lexer.try_consume_plain_scalar(stack.empty() ? Lexer::root_indent : parent_indent);
  if (!plain)
    return std::monostate{};
  if (lexer.pending_error) {
    Error error = std::move(*lexer.pending_error);
    lexer.pending_error.reset();
    return error;
  }
  return EventItem{
      Event{Event::Scalar{std::move(plain->value), take_pending_meta(), ScalarStyle::Plain}},
      plain->span};
}

} // namespace yaml_parser
