#include "lines/lines.hpp"

#include "pos/pos.hpp"

#include <cstring>
#include <limits>

namespace yaml_parser {
namespace lines {

std::size_t count_indent(std::string_view content) {
  std::size_t n = 0;
  while (n < content.size() && content[n] == ' ') ++n;
  return n;
}

bool is_blank(std::string_view content) {
  return content.find_first_not_of(" \t") == std::string_view::npos;
}

namespace {

// First CR or LF. Breaks are rare: memchr for LF does the bulk of the work; a CR before the LF
// is found by a bounded second search.
std::size_t find_break(std::string_view text) {
  const char* data = text.data();
  const std::size_t size = text.size();
  const void* lf = std::memchr(data, '\n', size);
  const std::size_t lf_at = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : size;
  const void* cr = std::memchr(data, '\r', lf_at);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : lf_at;
}

} // namespace

std::optional<std::pair<Line, std::string_view>> scan_line(std::string_view text, Pos start) {
  if (text.empty()) return std::nullopt;
  const std::size_t end = find_break(text);
  Line line;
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

LineBuffer::LineBuffer(std::string_view text) : rest(text), rest_pos{0, 1, 0} { prime(); }

void LineBuffer::prime() {
  auto scanned = lines::scan_line(rest, rest_pos);
  if (!scanned) {
    primed.reset();
    return;
  }
  primed = scanned->first;
  rest = scanned->second;
  rest_pos = lines::pos_after_line(scanned->first);
}

const Line* LineBuffer::peek_next() const {
  if (!lookahead.empty()) return &lookahead.front();
  return primed ? &*primed : nullptr;
}

std::optional<Line> LineBuffer::consume_next() {
  if (!lookahead.empty()) {
    Line line = lookahead.front();
    lookahead.pop_front();
    return line;
  }
  dedent_cache.clear();
  if (!primed) return std::nullopt;
  Line line = *primed;
  prime();
  return line;
}

void LineBuffer::prepend_line(const Line& line) {
  dedent_cache.clear();
  lookahead.push_front(line);
}

std::span<const Line> LineBuffer::peek_until_dedent(std::size_t n) {
  dedent_cache.clear();
  if (!primed) return {};
  const bool unlimited = n == std::numeric_limits<std::size_t>::max();
  const auto stops = [&](const Line& line) {
    return !unlimited && !lines::is_blank(line.content) && line.indent <= n;
  };
  if (stops(*primed)) return {};
  dedent_cache.push_back(*primed);
  std::string_view text = rest;
  Pos at = rest_pos;
  while (auto scanned = lines::scan_line(text, at)) {
    if (stops(scanned->first)) break;
    dedent_cache.push_back(scanned->first);
    text = scanned->second;
    at = lines::pos_after_line(scanned->first);
  }
  return dedent_cache;
}

} // namespace yaml_parser
