#include "lines/lines.hpp"

#include "yaml_parser/pos.hpp"

#include <cstring>
#include <limits>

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

// Fills `line` with the first line of the non-empty `text`; returns the length of the line
// with its break.
std::size_t scan_into(Line& line, std::string_view text, Pos start, bool may_hold_cr) {
  const std::size_t end = find_break(text, may_hold_cr);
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

void LineBuffer::prime() {
  if (rest.empty()) {
    primed.reset();
    return;
  }
  // Scanned in place: a line is copied once per take already, not again here.
  Line& line = primed.emplace();
  rest.remove_prefix(lines::scan_into(line, rest, rest_pos, has_cr));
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
