// Tag and anchor scanners, and the two property line steps of the iterator built on them. Tags
// and URIs are ASCII by construction (anything else ends or fails the scan), so those walks are
// bytewise; anchor names may hold any ns-char and are decoded.
#include "event_iter/properties.hpp"

#include "chars/chars.hpp"
#include "event_iter/directive_scope.hpp"
#include "event_iter/line_mapping.hpp"
#include "event_iter/state.hpp"

#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"
#include <string>

namespace yaml_parser::event_iter::properties {

namespace {

namespace ds = event_iter::directive_scope;

Error syntax(std::string message, Pos at) {
  return Error{std::move(message), at, ErrorKind::Syntax};
}

bool is_tag_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x80 && chars::is_ns_tag_char_single(b);
}

Error tag_too_long(Pos at) {
  return syntax("tag exceeds maximum length of " + std::to_string(max_tag_bytes) + " bytes", at);
}

// "!<" has been seen; `uri_text` is what follows it.
std::variant<ScannedTag, Error> scan_verbatim(std::string_view uri_text, Pos at) {
  std::size_t k = 0;
  while (k < uri_text.size()) {
    const char c = uri_text[k];
    if (c == '>') {
      const std::string_view uri = uri_text.substr(0, k);
      if (uri.empty())
        return syntax("verbatim tag URI must not be empty", at);
      if (uri.size() > max_verbatim_uri_bytes) {
        return syntax("verbatim tag URI exceeds maximum length of " +
                          std::to_string(max_verbatim_uri_bytes) + " bytes",
                      at);
      }
      const bool local = uri[0] == '!' && uri.size() > 1;
      const bool global = uri[0] == '%' || ascii::is_alpha(uri[0]);
      if (!local && !global) {
        return syntax("verbatim tag must begin with '!' (local tag) or be a valid URI (global tag)",
                      at);
      }
      return ScannedTag{uri, uri.size() + 2, true};
    }
    if (c == '%') {
      if (!ds::is_percent_escape(uri_text, k)) {
        return syntax("verbatim tag URI contains invalid percent-encoding at byte offset " +
                          std::to_string(k),
                      at);
      }
      k += 3;
      continue;
    }
    if (!chars::is_uri_char(c)) {
      return syntax("verbatim tag URI contains character not allowed by YAML 1.2 \xC2\xA7"
                    "6.8.1 at byte offset " +
                        std::to_string(k),
                    at);
    }
    ++k;
  }
  return syntax("verbatim tag missing closing '>'", at);
}

} // namespace

std::size_t scan_tag_suffix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_tag_byte(text[i])) {
      ++i;
    } else if (ds::is_percent_escape(text, i)) {
      i += 3;
    } else {
      break;
    }
  }
  return i;
}

bool is_valid_tag_handle(std::string_view text) {
  if (text == "!" || text == "!!")
    return true;
  if (text.size() < 3 || text.front() != '!' || text.back() != '!')
    return false;
  for (const char c : text.substr(1, text.size() - 2)) {
    if (!(ascii::is_alpha(c) || ascii::is_digit(c) || c == '-'))
      return false;
  }
  return true;
}

std::variant<ScannedTag, Error> scan_tag(std::string_view after, std::string_view from, Pos at) {
  if (after.empty() || (after[0] != '!' && after[0] != '<' && scan_tag_suffix(after) == 0)) {
    return ScannedTag{from.substr(0, 1), 0}; // the non-specific tag
  }
  if (after[0] == '!') {
    const std::size_t s = scan_tag_suffix(after.substr(1));
    if (s == 0)
      return syntax("shorthand tag requires a non-empty suffix", at);
    if (s > max_tag_bytes)
      return tag_too_long(at);
    return ScannedTag{from.substr(0, s + 2), s + 1};
  }
  if (after[0] == '<')
    return scan_verbatim(after.substr(1), at);

  // Primary handle, or a named one once a second "!" shows up.
  std::size_t i = 0;
  while (i < after.size()) {
    if (is_tag_byte(after[i])) {
      ++i;
    } else if (ds::is_percent_escape(after, i)) {
      i += 3;
    } else if (after[i] == '!') {
      const std::size_t s = scan_tag_suffix(after.substr(i + 1));
      if (s == 0)
        return syntax("shorthand tag requires a non-empty suffix", at);
      i += 1 + s;
      break;
    } else {
      break;
    }
  }
  if (i > max_tag_bytes)
    return tag_too_long(at);
  return ScannedTag{from.substr(0, i + 1), i};
}

ResolvedTag resolve(const ScannedTag& tag, const DirectiveScope& scope, Pos at) {
  if (tag.verbatim)
    return MaybeOwnedText::of_view(tag.tag);
  return scope.resolve_tag(tag.tag, at);
}

std::variant<std::string_view, Error> scan_anchor_name(std::string_view text, Pos at) {
  std::size_t i = 0;
  std::size_t chars_within_limit = 0; // characters starting in the first max_anchor_bytes bytes
  // Stops as soon as the name is known to be too long: the rest of the line is never decoded.
  while (i < text.size() && i <= max_anchor_bytes) {
    const auto [c, len] = utf8::decode(text, i);
    if (!chars::is_ns_char(c) || (c < 0x80 && ascii::is_flow_indicator(static_cast<char>(c))))
      break;
    if (i < max_anchor_bytes)
      ++chars_within_limit;
    i += len;
  }
  if (i == 0)
    return syntax("anchor name must not be empty", at);
  if (i > max_anchor_bytes) {
    // Reported at the first byte past the limit, counting the sigil.
    return syntax(
        "anchor name exceeds maximum length of " + std::to_string(max_anchor_bytes) + " bytes",
        Pos{at.byte_offset + max_anchor_bytes + 1, at.line, at.column + 1 + chars_within_limit});
  }
  return text.substr(0, i);
}

} // namespace yaml_parser::event_iter::properties

namespace yaml_parser {

namespace {

namespace lm = event_iter::line_mapping;
namespace props = event_iter::properties;

using ascii::is_blank;

std::size_t count_leading_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i]))
    ++i;
  return i;
}

// What follows a property on its line, without the blanks after the property.
struct Rest {
  std::string_view text;
  Pos pos;
  bool separated = false; ///< at least one blank stood between the property and `text`
};

Rest rest_after_property(const Line& line, std::size_t start, std::size_t length, Pos at) {
  const std::string_view after = line.content.substr(start + length);
  const std::size_t blanks = count_leading_blanks(after);
  Pos pos = pos::advance_within_line(at, line.content.substr(start, length));
  pos.byte_offset += blanks;
  pos.column += blanks;
  return Rest{after.substr(blanks), pos, blanks > 0};
}

void push_back_rest(EventIter& it, const Rest& rest, BreakKind break_kind) {
  it.lexer.prepend_inline_line(
      Line{rest.text, rest.pos.byte_offset, rest.pos.column, rest.pos, break_kind});
}

// The indent a standalone property needs to belong inside the innermost open collection: a
// node's properties on a line of their own are indented more than its parent (YAML 1.2
// s-separate(n+1) before c-ns-properties). Level with a mapping's keys they could only go to a
// key, and a key's properties stand on the key's own line.
std::optional<std::size_t> required_indent(const EventIter& it) {
  if (it.stack.empty())
    return std::nullopt;
  return it.stack.back().indent + 1;
}

// Both answer false, reserving nothing, when the collection already has such a property: the
// older one would be lost.
[[nodiscard]] bool reserve_pending_anchor(EventIter& it) {
  if (it.collection_anchor)
    return false;
  it.collection_anchor.emplace(it.pending_anchor->name, it.pending_anchor->span);
  it.pending_anchor.reset();
  return true;
}

[[nodiscard]] bool reserve_pending_tag(EventIter& it) {
  if (it.collection_tag)
    return false;
  it.collection_tag = std::move(it.pending_tag->tag);
  it.collection_tag_loc = it.pending_tag->span;
  it.pending_tag.reset();
  return true;
}

// Whether the rest of a property line begins a key of the mapping that properties waiting on an
// earlier line would open: an implicit key, also a flow collection one, after any properties.
bool starts_key(std::string_view rest) {
  return lm::inline_contains_mapping_key(rest) ||
         lm::starts_with_flow_collection_key(lm::after_properties(rest));
}

bool is_state(const auto& property, PropertyState state) {
  return property && property->state == state;
}

// A mapping key or a flow collection after a property opens a mapping at the line's indent,
// also when further properties stand between them ("&a !t [k]: v").
void note_inline_mapping(EventIter& it, std::string_view rest, std::size_t indent) {
  if (it.inline_mapping_indent)
    return;
  const std::string_view node = lm::after_properties(rest);
  if (lm::inline_contains_mapping_key(rest) ||
      (!node.empty() && (node[0] == '[' || node[0] == '{'))) {
    it.inline_mapping_indent = indent;
  }
}

// A "? " key after properties would start a block mapping on their line, as a "- " entry would
// start a sequence (YAML 1.2 s-l+block-collection: properties, then a line break).
bool starts_explicit_key(std::string_view rest) {
  return !rest.empty() && rest[0] == '?' && (rest.size() == 1 || is_blank(rest[1]));
}

bool starts_block_sequence_entry(std::string_view rest) {
  return !rest.empty() && rest[0] == '-' && (rest.size() == 1 || is_blank(rest[1]));
}

// A comment after a standalone property goes back as a line of its own, so the step's comment
// path reads it (with its checks) and the stream keeps it as an event.
void push_back_comment(EventIter& it, const Rest& rest, BreakKind break_kind) {
  if (!rest.text.empty())
    push_back_rest(it, rest, break_kind);
}

std::optional<Error> fail(EventIter& it, std::string message, Pos at) {
  it.state = IterState::Done;
  return Error{std::move(message), at, ErrorKind::Syntax};
}

constexpr const char* more_than_one_anchor = "a node may not have more than one anchor";
constexpr const char* more_than_one_tag = "a node may not have more than one tag";
constexpr const char* not_indented_enough = "node property is not indented enough for this context";
constexpr const char* key_after_property =
    "explicit key indicator cannot appear inline after a node property";
constexpr const char* sequence_after_property =
    "block sequence indicator cannot appear inline after a node property";

} // namespace

std::optional<Error> EventIter::handle_anchor_property_line() {
  const Line* next = lexer.buf.peek_next();
  const std::size_t blanks = next ? count_leading_blanks(next->content) : 0;
  if (!next || blanks == next->content.size() || next->content[blanks] != '&') {
    // The dispatch only calls this for an "&" line; refusing keeps a misuse from looping.
    return fail(*this, "anchor property line called without an anchor", lexer.current_pos);
  }
  const Line line = *next;
  const Pos at{line.pos.byte_offset + blanks, line.pos.line, line.pos.column + blanks};

  auto scanned = props::scan_anchor_name(line.content.substr(blanks + 1), at);
  if (auto* error = std::get_if<Error>(&scanned)) {
    state = IterState::Done;
    return std::move(*error);
  }
  const std::string_view name = std::get<std::string_view>(scanned);
  const Span span{static_cast<std::uint32_t>(at.byte_offset),
                  static_cast<std::uint32_t>(at.byte_offset + 1 + name.size())};
  const Rest rest = rest_after_property(line, blanks, 1 + name.size(), at);
  const bool standalone = rest.text.empty() || rest.text[0] == '#';
  // As for a tag: what ends the name ("[", "{", ...) may not begin the node right after it.
  if (!rest.text.empty() && !rest.separated)
    return fail(*this, "anchor must be separated from node content by whitespace", at);

  // An anchor that shares its line with content belongs to a node of this line, as this one
  // does: a tag waiting on an earlier line does not change that, since a collection's
  // properties end their line.
  if (is_state(pending_anchor, PropertyState::Inline))
    return fail(*this, more_than_one_anchor, at);
  // An anchor waiting for a collection of a later line (reserved for it, or on a line of its
  // own) already names that collection: only a key of that collection may carry another. Any
  // other node here (a scalar, a flow collection or block scalar that is no key) is the one the
  // waiting anchor names; a second anchor alone on its line would name the same later node.
  if ((pending_anchor || collection_anchor) && (standalone || !starts_key(rest.text)))
    return fail(*this, more_than_one_anchor, at);

  lexer.consume_line();

  if (standalone) {
    const auto needed = required_indent(*this);
    if (needed && line.indent < *needed)
      return fail(*this, not_indented_enough, at);
    pending_anchor = PendingAnchor{PropertyState::Standalone, span, name};
    if (is_state(pending_tag, PropertyState::Inline) && !reserve_pending_tag(*this))
      return fail(*this, more_than_one_tag, at);
    push_back_comment(*this, rest, line.break_kind);
    return std::nullopt;
  }

  if (starts_block_sequence_entry(rest.text))
    return fail(*this, sequence_after_property, rest.pos);
  if (starts_explicit_key(rest.text))
    return fail(*this, key_after_property, rest.pos);
  if (is_state(pending_anchor, PropertyState::Standalone) && !reserve_pending_anchor(*this))
    return fail(*this, more_than_one_anchor, at);
  pending_anchor = PendingAnchor{PropertyState::Inline, span, name};
  note_inline_mapping(*this, rest.text, line.indent);
  push_back_rest(*this, rest, line.break_kind);
  return std::nullopt;
}

std::optional<Error> EventIter::handle_tag_property_line() {
  const Line* next = lexer.buf.peek_next();
  const std::size_t blanks = next ? count_leading_blanks(next->content) : 0;
  if (!next || blanks == next->content.size() || next->content[blanks] != '!') {
    // The dispatch only calls this for a "!" line; refusing keeps a misuse from looping.
    return fail(*this, "tag property line called without a tag", lexer.current_pos);
  }
  const Line line = *next;
  const Pos at{line.pos.byte_offset + blanks, line.pos.line, line.pos.column + blanks};

  const std::string_view from = line.content.substr(blanks);
  auto scanned = props::scan_tag(from.substr(1), from, at);
  if (auto* error = std::get_if<Error>(&scanned)) {
    state = IterState::Done;
    return std::move(*error);
  }
  const props::ScannedTag tag = std::get<props::ScannedTag>(scanned);
  const std::size_t raw_length = tag.length + 1;
  const Span span{static_cast<std::uint32_t>(at.byte_offset),
                  static_cast<std::uint32_t>(at.byte_offset + raw_length)};
  const bool verbatim = from.size() > 1 && from[1] == '<';
  const Rest rest = rest_after_property(line, blanks, raw_length, at);
  const bool content_follows = !rest.text.empty() && rest.text[0] != '#';

  // The node's content is separated from its properties by white space (YAML 1.2
  // c-ns-properties, then s-separate): what the tag's characters did not take may not follow it
  // directly. A verbatim tag ends at its '>': the value indicator of an empty key may follow it.
  if (content_follows && !rest.separated &&
      !(verbatim && lm::starts_with_value_indicator(rest.text))) {
    return fail(*this, "tag must be separated from node content by whitespace", at);
  }
  // A tag waiting for a collection of a later line (reserved for it, or on a line of its own)
  // already names that collection's tag: only a key of that collection may carry another. A
  // tag of this line's node leaves no room for a second.
  if ((collection_tag || pending_tag) && (is_state(pending_tag, PropertyState::Inline) ||
                                          !content_follows || !starts_key(rest.text))) {
    return fail(*this, more_than_one_tag, at);
  }

  ResolvedTag resolved = props::resolve(tag, directive_scope, at);
  if (auto* error = std::get_if<Error>(&resolved)) {
    state = IterState::Done;
    return std::move(*error);
  }

  lexer.consume_line();

  if (content_follows) {
    // As after an anchor: a collection cannot start inline after its properties.
    if (starts_block_sequence_entry(rest.text)) {
      return fail(*this, sequence_after_property, rest.pos);
    }
    if (starts_explicit_key(rest.text))
      return fail(*this, key_after_property, rest.pos);
    if (is_state(pending_tag, PropertyState::Standalone) && !reserve_pending_tag(*this))
      return fail(*this, more_than_one_tag, at);
    pending_tag =
        PendingTag{PropertyState::Inline, span, std::get<MaybeOwnedText>(std::move(resolved))};
    note_inline_mapping(*this, rest.text, line.indent);
    push_back_rest(*this, rest, line.break_kind);
    return std::nullopt;
  }

  const auto needed = required_indent(*this);
  if (needed && line.indent < *needed)
    return fail(*this, not_indented_enough, at);
  pending_tag =
      PendingTag{PropertyState::Standalone, span, std::get<MaybeOwnedText>(std::move(resolved))};
  if (is_state(pending_anchor, PropertyState::Inline) && !reserve_pending_anchor(*this))
    return fail(*this, more_than_one_anchor, at);
  push_back_comment(*this, rest, line.break_kind);
  return std::nullopt;
}

} // namespace yaml_parser
