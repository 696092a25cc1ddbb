#include "pos/pos.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace yaml_parser {

LineIndex::LineIndex(std::string_view text) : source_(text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  // Breaks are rare compared to other bytes: jump between them with memchr-like searches.
  while (p < end) {
    const char* hit = std::find_if(p, end, [](char c) { return c == '\n' || c == '\r'; });
    if (hit == end) break;
    breaks_.push_back(static_cast<std::uint32_t>(hit - begin));
    p = hit + 1;
    if (*hit == '\r' && p < end && *p == '\n') ++p;
  }
}

std::pair<std::uint32_t, std::size_t> LineIndex::line_column(std::uint32_t offset) const {
  // Breaks strictly below the offset: the break character itself belongs to the line it ends.
  const auto k = static_cast<std::size_t>(
      std::lower_bound(breaks_.begin(), breaks_.end(), offset) - breaks_.begin());
  const auto line = static_cast<std::uint32_t>(k + 1);
  std::size_t line_start = 0;
  if (k > 0) {
    const std::size_t b = breaks_[k - 1];
    const bool crlf = source_[b] == '\r' && b + 1 < source_.size() && source_[b + 1] == '\n';
    line_start = b + (crlf ? 2 : 1);
  }
  const auto is_boundary = [&](std::size_t at) {
    return at >= source_.size() ||
           (static_cast<unsigned char>(source_[at]) & 0xC0) != 0x80;
  };
  if (line_start > offset || offset > source_.size() || !is_boundary(line_start) ||
      !is_boundary(offset)) {
    return {line, 0};
  }
  return {line, pos::count_chars(std::string_view(source_).substr(line_start, offset - line_start))};
}

namespace pos {

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  std::size_t i = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Eight bytes at a time: count the bytes that are not continuation bytes (10xxxxxx).
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    const std::uint64_t cont = (w & ~(w << 1)) & 0x8080808080808080ULL; // bit7 set, bit6 clear
    n += 8 - static_cast<std::size_t>(__builtin_popcountll(cont));
  }
  for (; i < text.size(); ++i) n += (bytes[i] & 0xC0) != 0x80;
  return n;
}

Pos advance_within_line(Pos p, std::string_view text) {
  return Pos{p.byte_offset + text.size(), p.line, p.column + count_chars(text)};
}

std::size_t column_at(std::string_view content, std::size_t n) {
  assert(n <= content.size());
  return count_chars(content.substr(0, n));
}

Pos pos_at(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  Pos at{offset, 1, 0};
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    const bool lf = text[i] == '\n';
    const bool lone_cr = text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n');
    if (lf || lone_cr) {
      ++at.line;
      line_start = i + 1;
    }
  }
  at.column = count_chars(text.substr(line_start, offset - line_start));
  return at;
}

} // namespace pos
} // namespace yaml_parser
