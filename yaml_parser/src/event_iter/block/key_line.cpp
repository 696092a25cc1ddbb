// The shortcut for the line that makes up most block documents: "key: value" with a plain key.
// The ordinary step reads such a line in up to three steps (close the deeper collections, open
// the key's mapping, take the key), each looking at the line again; here one look decides that
// the ordinary steps would all pass, and the same events are queued in one step.
#include "event_iter/block/mapping.hpp"

#include "event_iter/state.hpp"
#include "lexer/quoted/quoted.hpp"
#include "yaml_parser/ascii.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace yaml_parser {

namespace {

namespace blk = event_iter::block;

// ASCII bytes that start a plain key and nothing else at the start of a line: not an indicator
// ("-", "?" and ":" may start a sequence entry, an explicit key or a value line) and not "."
// (a document marker).
constexpr std::array<bool, 128> plain_key_first = [] {
  std::array<bool, 128> table{};
  for (int c = 0x21; c < 0x7F; ++c)
    table[static_cast<std::size_t>(c)] = !ascii::is_indicator(static_cast<char>(c)) && c != '.';
  return table;
}();

// `text` from byte `i` on, and its first `n` bytes; `i` and `n` are at most its size, which every
// caller has checked, so the bounds check of `substr` (and its out-of-line call) is spared.
std::string_view from(std::string_view text, std::size_t i) {
  return {text.data() + i, text.size() - i};
}
std::string_view first_bytes(std::string_view text, std::size_t n) { return {text.data(), n}; }

// The index of the closing quote when `value` is a quoted scalar that the quoted scanners would
// take as written, a view of the source, and nothing but blanks follows it on the line: closed on
// its line, no escape (double-quoted) or doubled quote (single-quoted), within the scalar limit,
// and a text that is all printable, so no character inside can fail. std::nullopt otherwise.
std::optional<std::size_t> one_line_quoted_value(std::string_view value, bool all_printable) {
  const char quote = value[0];
  if ((quote != '"' && quote != '\'') || !all_printable)
    return std::nullopt;
  const void* hit = std::memchr(value.data() + 1, quote, value.size() - 1);
  if (hit == nullptr)
    return std::nullopt;
  const auto close = static_cast<std::size_t>(static_cast<const char*>(hit) - value.data());
  if (close - 1 > lexer::quoted::max_scalar_bytes)
    return std::nullopt;
  if (quote == '"' && std::memchr(value.data() + 1, '\\', close - 1) != nullptr)
    return std::nullopt;
  const std::string_view rest = from(value, close + 1);
  if (lines::first_non_blank(rest) != rest.size())
    return std::nullopt; // a comment, a doubled quote or other text: the ordinary step decides
  return close;
}

} // namespace

bool EventIter::try_key_line_shortcut(const Line& peeked, std::optional<Error>& error) {
  // Nothing waiting that the ordinary step would attach to this line or check against it.
  if (stack.empty() || lexer.buf.lookahead.size() > 1 || lexer.inline_scalar ||
      lexer.pending_comment || pending_anchor || pending_tag || collection_anchor ||
      collection_tag || explicit_key_indent || explicit_key_content || inline_mapping_indent ||
      !outer_explicit_keys.empty() || awaits_value_indicator()) {
    return false;
  }
  // A copy: taking the line below moves the buffer's next line over `peeked`.
  const Line line = peeked;
  const std::string_view content = line.content;
  // A line of the text comes with its leading spaces counted; a pushed-back rest does not.
  const std::size_t m = lexer.buf.lookahead.empty() ? line.indent : lines::count_indent(content);
  if (m == content.size())
    return false;
  const auto first = static_cast<unsigned char>(content[m]);
  if (first >= 0x80 || !plain_key_first[first])
    return false;
  const std::string_view s = from(content, m);

  // The key: plain text, then blanks, then ":" followed by a space or the end of the line. The
  // plain scan stops there, so the key holds no character a plain scalar may not hold.
  const std::size_t w = plain_line_length(s);
  const std::size_t k = w + blk::count_blanks(from(s, w));
  if (w == 0 || k >= s.size() || s[k] != ':' || (k + 1 < s.size() && s[k + 1] != ' '))
    return false;
  // Longer keys are counted in characters against the limit by the ordinary step.
  if (k > event_iter::block::max_implicit_key_chars)
    return false;
  const std::string_view value_rest = from(s, k + 1);
  const std::size_t x = blk::count_blanks(value_rest);
  const bool has_value = x < value_rest.size();
  const bool comment = has_value && value_rest[x] == '#';
  // A one-line quoted value is settled here already: nothing but blanks follows its closing
  // quote, so it holds no key and opens no collection.
  std::optional<std::size_t> quoted_close;
  if (has_value && !comment)
    quoted_close = one_line_quoted_value(from(value_rest, x), lexer.all_printable);
  // A value that opens a block collection on the key's line fails before the key is queued.
  if (has_value && !comment && !quoted_close &&
      blk::opens_block_collection(*this, from(value_rest, x))) {
    return false;
  }

  // Where the key's mapping stands among the open collections.
  const std::size_t eff = line.indent;
  const std::uint32_t b0 = blk::offset32(line.pos.byte_offset + m);
  CollectionEntry* top = &stack.back();
  if (top->indent > eff) {
    // Deeper collections end here. The ordinary step stops after queuing their ends and reads
    // the line again; it is read on at once where that second reading would take this path and
    // queue nothing but the key and its value.
    close_collections_at_or_above(eff + 1, blk::offset32(lexer.current_pos.byte_offset));
    if (stack.empty()) {
      root_complete = true;
      return true;
    }
    top = &stack.back();
    if (comment || top->kind != CollectionKind::Mapping || top->indent != eff || top->phase != 0 ||
        top->awaits_indicator || explicit_key_indent || explicit_key_content || pending_anchor ||
        pending_tag) {
      return true;
    }
  } else if (top->indent == eff) {
    if (top->kind != CollectionKind::Mapping || top->phase != 0)
      return false;
  } else {
    // The key opens a block mapping: the value of a mapping's key or a sequence's entry.
    const bool opens = top->kind == CollectionKind::Mapping ? top->phase == 1 : top->phase == 0;
    if (!opens || stack.size() >= max_open_collections)
      return false;
    if (top->kind == CollectionKind::Sequence)
      top->phase = 1;
    stack.push_back(CollectionEntry{CollectionKind::Mapping, 0, 0, eff});
    queue.emplace_event(Span{b0, b0}, Event::MappingStart{nullptr, CollectionStyle::Block});
    // A comment after the key may fail; its error must come after the mapping's start.
    if (comment)
      return true;
  }

  // The key, then its value.
  lexer.consume_line();
  queue.emplace_source_scalar(Span{b0, blk::offset32(line.pos.byte_offset + m + w)},
                              first_bytes(s, w), ScalarStyle::Plain);
  if (comment) {
    if (auto failed = blk::queue_line_comment(*this, line, m + k + 1 + x)) {
      error = std::move(failed);
      return true;
    }
  }
  advance_mapping_to_value();
  if (!has_value || comment)
    return true;
  const std::string_view value = from(value_rest, x);
  const std::size_t value_start = line.pos.byte_offset + m + k + 1 + x;
  std::size_t value_comment = std::string_view::npos;
  if (const std::size_t length = one_line_plain_value(value, value_comment)) {
    // The value is complete: the step that would read it as a line of its own would queue
    // exactly this scalar, and the comment after it.
    queue.emplace_source_scalar(
        Span{blk::offset32(value_start), blk::offset32(value_start + length)},
        first_bytes(value, length), ScalarStyle::Plain);
    tick_mapping_phase_after_scalar();
    if (value_comment != std::string_view::npos) {
      queue.emplace_event(Span{blk::offset32(value_start + value_comment),
                               blk::offset32(value_start + value.size())},
                          Event::Comment{from(value, value_comment + 1)});
    }
    return true;
  }
  if (const auto close = quoted_close) {
    // As the quoted scanner would read the value as a line of its own: a view between the quotes.
    queue.emplace_source_scalar(
        Span{blk::offset32(value_start), blk::offset32(value_start + *close + 1)},
        first_bytes(from(value, 1), *close - 1),
        value[0] == '"' ? ScalarStyle::DoubleQuoted : ScalarStyle::SingleQuoted);
    tick_mapping_phase_after_scalar();
    return true;
  }
  // Any other value is read by the next step as a line of its own, its column counted from the
  // key's characters.
  const std::size_t after_key = pos::count_chars(first_bytes(s, k)) + 1 + x;
  lexer.prepend_inline_line(Line{value, value_start, line.indent + after_key,
                                 Pos{value_start, line.pos.line, line.pos.column + m + after_key},
                                 line.break_kind});
  return true;
}

} // namespace yaml_parser
