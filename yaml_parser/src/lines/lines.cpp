#include "lines/lines.hpp"

#include "yaml_parser/pos.hpp"

#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yaml_parser {
namespace lines {

namespace {

// First CR or LF. Breaks are rare: memchr for LF does the bulk of the work; a CR before the LF
// is found by a bounded second search.
std::size_t find_break(std::string_view text, bool may_hold_cr) {
  const char* data = text.data();
  const std::size_t size = text.size();
  const void* lf = std::memchr(data, '\n', size);
  const std::size_t lf_at =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
  if (!may_hold_cr)
    return lf_at;
  const void* cr = std::memchr(data, '\r', lf_at);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : lf_at;
}

// Fills `line` with the first line of the non-empty `text`, whose first break is at `end`;
// returns the length of the line with its break. Inlined into the reading of each line.
[[gnu::always_inline]] inline std::size_t scan_into_until(Line& line, std::string_view text,
                                                          Pos start, std::size_t end) {
  line.content = text.substr(0, end);
  line.offset = start.byte_offset;
  line.indent = count_indent(line.content);
  line.pos = start;
  std::size_t after = end;
  if (end == text.size()) {
    line.break_kind = BreakKind::Eof;
  } else if (text[end] == '\n') {
    line.break_kind = BreakKind::Lf;
    after = end + 1;
  } else if (end + 1 < text.size() && text[end + 1] == '\n') {
    line.break_kind = BreakKind::CrLf;
    after = end + 2;
  } else {
    line.break_kind = BreakKind::Cr;
    after = end + 1;
  }
  return after;
}

std::size_t scan_into(Line& line, std::string_view text, Pos start, bool may_hold_cr) {
  return scan_into_until(line, text, start, find_break(text, may_hold_cr));
}

// One bit per byte of the 64 at `p` that is LF (or CR, when `with_cr`).
std::uint64_t break_bits(const char* p, bool with_cr) {
#if defined(__SSE2__)
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i hit = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
    if (with_cr)
      hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hit)))
            << (16 * k);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int k = 0; k < 64; ++k) {
    if (p[k] == '\n' || (with_cr && p[k] == '\r'))
      bits |= std::uint64_t{1} << k;
  }
  return bits;
#endif
}

} // namespace

std::optional<std::pair<Line, std::string_view>> scan_line(std::string_view text, Pos start,
                                                           bool may_hold_cr) {
  if (text.empty())
    return std::nullopt;
  Line line;
  const std::size_t after = scan_into(line, text, start, may_hold_cr);
  return std::pair{line, text.substr(after)};
}

Pos pos_after_line(const Line& line) {
  const std::size_t len = line.content.size();
  switch (line.break_kind) {
  case BreakKind::Lf:
  case BreakKind::Cr:
    return Pos{line.offset + len + 1, line.pos.line + 1, 0};
  case BreakKind::CrLf:
    return Pos{line.offset + len + 2, line.pos.line + 1, 0};
  case BreakKind::Eof:
    break;
  }
  return Pos{line.offset + len, line.pos.line, line.pos.column + pos::count_chars(line.content)};
}

} // namespace lines

LineBuffer::LineBuffer(std::string_view text)
    : rest(text), rest_pos{0, 1, 0},
      // One pass here spares a second search per line: most texts break with LF alone.
      has_cr(std::memchr(text.data(), '\r', text.size()) != nullptr) {
  prime();
}

[[gnu::always_inline]] inline std::size_t LineBuffer::find_next_break() {
  const char* const begin = rest.data();
  const char* const end = begin + rest.size();
  const char* p = begin;
  for (;;) {
    if (block_ != nullptr && p >= block_ && p < block_ + 64) {
      const std::uint64_t ahead = block_breaks_ >> (p - block_);
      if (ahead != 0)
        return static_cast<std::size_t>(p - begin) + std::countr_zero(ahead);
      p = block_ + 64;
    }
    if (p >= end)
      return rest.size();
    if (end - p < 64) {
      // The tail of the text: too short for a whole block.
      return static_cast<std::size_t>(p - begin) +
             lines::find_break(std::string_view(p, static_cast<std::size_t>(end - p)), has_cr);
    }
    block_ = p;
    block_breaks_ = lines::break_bits(p, has_cr);
  }
}

void LineBuffer::prime() {
  if (rest.empty()) {
    primed.reset();
    return;
  }
  // Scanned in place: a line is copied once per take already, not again here.
  Line& line = primed.emplace();
  rest.remove_prefix(lines::scan_into_until(line, rest, rest_pos, find_next_break()));
  rest_pos = lines::pos_after_line(line);
}

std::optional<Line> LineBuffer::consume_next() {
  if (!lookahead.empty()) {
    Line line = lookahead.front();
    lookahead.pop_front();
    return line;
  }
  dedent_cache.clear();
  if (!primed)
    return std::nullopt;
  Line line = *primed;
  prime();
  return line;
}

bool LineBuffer::drop_next(Pos& after) {
  if (!lookahead.empty()) {
    after = lines::pos_after_line(lookahead.front());
    lookahead.pop_front();
    return true;
  }
  dedent_cache.clear();
  if (!primed)
    return false;
  after = rest_pos; // `prime` left the position after the primed line there
  prime();
  return true;
}

void LineBuffer::prepend_line(const Line& line) {
  dedent_cache.clear();
  lookahead.push_front(line);
}

std::span<const Line> LineBuffer::peek_until_dedent(std::size_t n) {
  dedent_cache.clear();
  if (!primed)
    return {};
  const bool unlimited = n == std::numeric_limits<std::size_t>::max();
  const auto stops = [&](const Line& line) {
    return !unlimited && !lines::is_blank(line.content) && line.indent <= n;
  };
  if (stops(*primed))
    return {};
  dedent_cache.push_back(*primed);
  std::string_view text = rest;
  Pos at = rest_pos;
  while (auto scanned = lines::scan_line(text, at, has_cr)) {
    if (stops(scanned->first))
      break;
    dedent_cache.push_back(scanned->first);
    text = scanned->second;
    at = lines::pos_after_line(scanned->first);
  }
  return dedent_cache;
}

} // namespace yaml_parser
