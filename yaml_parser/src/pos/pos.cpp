#include "yaml_parser/pos.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace yaml_parser {

namespace {

constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

/// The bytes of `w` equal to `c`, each marked by its high bit (exact: no false marks).
std::uint64_t bytes_equal(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ (kLowBits * c);
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// The lowest mark is the first byte in the text only when words load little-endian.
static_assert(std::endian::native == std::endian::little);

std::uint64_t break_marks(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, 8);
  return bytes_equal(w, '\n') | bytes_equal(w, '\r');
}

} // namespace

LineIndex::LineIndex(std::string_view text, ColumnUnit unit)
    : LineIndex(std::make_shared<const std::string>(text), unit) {}

LineIndex::LineIndex(std::shared_ptr<const std::string> text, ColumnUnit unit)
    : source_(std::move(text)), unit_(unit) {
  build_breaks();
}

void LineIndex::build_breaks() {
  const std::string_view text = *source_;
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  // Two passes, eight bytes at a time: count the break characters first, so that the table is
  // allocated once at its final size (a CR LF pair counts twice: a slight overestimate only for
  // such texts), then record them.
  std::size_t estimate = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8)
    estimate += ((break_marks(bytes + i) >> 7) * kLowBits) >> 56;
  for (; i < size; ++i)
    estimate += bytes[i] == '\n' || bytes[i] == '\r';
  breaks_.reserve(estimate);

  std::size_t skip_lf = static_cast<std::size_t>(-1); // the LF of a CR LF pair: not a break
  const auto record = [&](std::size_t at) {
    if (at == skip_lf)
      return;
    breaks_.push_back(static_cast<std::uint32_t>(at));
    if (bytes[at] == '\r' && at + 1 < size && bytes[at + 1] == '\n')
      skip_lf = at + 1;
  };
  i = 0;
  for (; i + 8 <= size; i += 8) {
    for (std::uint64_t marks = break_marks(bytes + i); marks != 0; marks &= marks - 1)
      record(i + static_cast<std::size_t>(__builtin_ctzll(marks)) / 8);
  }
  for (; i < size; ++i)
    if (bytes[i] == '\n' || bytes[i] == '\r')
      record(i);
}

bool LineIndex::same_line(std::uint32_t a, std::uint32_t b) const {
  const std::string_view text = *source_;
  // Different lines exactly when a break lies in [low, high). The LF of a CR LF pair is no break
  // of its own (its CR, before `low`, was already counted for both offsets).
  const std::size_t size = text.size();
  std::size_t low = std::min(a, b);
  const std::size_t high = std::min<std::size_t>(std::max(a, b), size);
  if (low < high && low > 0 && text[low] == '\n' && text[low - 1] == '\r')
    ++low;
  for (std::size_t i = low; i < high; ++i)
    if (text[i] == '\n' || text[i] == '\r')
      return false;
  return true;
}

LineIndex::Located LineIndex::locate(std::uint32_t offset) const {
  const std::string_view text = *source_;
  // Breaks strictly below the offset: the break character itself belongs to the line it ends.
  const auto k = static_cast<std::size_t>(std::lower_bound(breaks_.begin(), breaks_.end(), offset) -
                                          breaks_.begin());
  Located at{static_cast<std::uint32_t>(k + 1), 0, false};
  if (k > 0) {
    const std::size_t b = breaks_[k - 1];
    const bool crlf = text[b] == '\r' && b + 1 < text.size() && text[b + 1] == '\n';
    at.line_start = static_cast<std::uint32_t>(b + (crlf ? 2 : 1));
  }
  const auto is_boundary = [&](std::size_t i) {
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  };
  at.has_column = at.line_start <= offset && offset <= text.size() && is_boundary(at.line_start) &&
                  is_boundary(offset);
  return at;
}

std::pair<std::uint32_t, std::size_t> LineIndex::line_column(std::uint32_t offset) const {
  const Located at = locate(offset);
  if (!at.has_column)
    return {at.line, 0};
  return {at.line, pos::count_chars(source_->substr(at.line_start, offset - at.line_start))};
}

std::uint32_t LineIndex::line_start(std::uint32_t line) const {
  const std::string_view text = *source_;
  if (line == 0)
    return 0;
  if (line > breaks_.size())
    return static_cast<std::uint32_t>(text.size());
  const std::size_t b = breaks_[line - 1];
  const bool crlf = text[b] == '\r' && b + 1 < text.size() && text[b + 1] == '\n';
  return static_cast<std::uint32_t>(b + (crlf ? 2 : 1));
}

std::uint32_t LineIndex::line_end(std::uint32_t line) const {
  return line < breaks_.size() ? breaks_[line] : static_cast<std::uint32_t>(source_->size());
}

namespace {

// Columns a character of `lead` byte counts in `unit`: UTF-16 needs a pair above U+FFFF, whose
// UTF-8 form is the only one of four bytes.
std::uint32_t units_of(unsigned char lead, ColumnUnit unit) {
  return unit == ColumnUnit::Utf16CodeUnits && lead >= 0xF0 ? 2 : 1;
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes 0xF0 and above: the leads of four-byte sequences. Eight bytes at a time, like
// `count_chars`, so a UTF-16 client's positions cost no more than a UTF-32 client's.
std::size_t count_four_byte_leads(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    // A byte is >= 0xF0 exactly when its high nibble is all ones.
    const std::uint64_t x = w & (w << 1) & (w << 2) & (w << 3) & kHighBits;
    n += static_cast<std::size_t>(((x >> 7) * kLowBits) >> 56);
  }
  for (; i < text.size(); ++i)
    n += bytes[i] >= 0xF0;
  return n;
}

} // namespace

std::pair<std::uint32_t, std::uint32_t> LineIndex::line_character(std::uint32_t offset) const {
  const Located at = locate(offset);
  if (!at.has_column)
    return {at.line - 1, 0};
  const std::string_view segment =
      std::string_view(*source_).substr(at.line_start, offset - at.line_start);
  std::size_t units = pos::count_chars(segment);
  if (unit_ == ColumnUnit::Utf16CodeUnits)
    units += count_four_byte_leads(segment); // each such character is a UTF-16 pair
  return {at.line - 1, static_cast<std::uint32_t>(units)};
}

std::uint32_t LineIndex::width(std::uint32_t from, std::uint32_t to) const {
  if (from > to || to > source_->size())
    return 0;
  const std::string_view segment = std::string_view(*source_).substr(from, to - from);
  std::size_t units = pos::count_chars(segment);
  if (unit_ == ColumnUnit::Utf16CodeUnits)
    units += count_four_byte_leads(segment);
  return static_cast<std::uint32_t>(units);
}

std::uint32_t LineIndex::offset_at(std::uint32_t line, std::uint32_t character) const {
  const std::string_view text = *source_;
  if (line > breaks_.size())
    return static_cast<std::uint32_t>(text.size());
  const std::uint32_t end = line_end(line);
  std::uint32_t i = line_start(line);
  std::uint32_t units = 0;
  while (i < end) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::uint32_t width = units_of(byte, unit_);
    if (units + width > character)
      break;
    units += width;
    ++i;
    while (i < end && is_continuation(static_cast<unsigned char>(text[i])))
      ++i;
  }
  return i;
}

namespace pos {

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  std::size_t i = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Eight bytes at a time: count the bytes that are not continuation bytes (10xxxxxx). The
  // marks are summed by one multiplication: a popcount instruction is not in the baseline
  // instruction set, and its library fallback is slow.
  constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    const std::uint64_t cont = ((w >> 7) & ~(w >> 6)) & kLowBits; // bit 7 set, bit 6 clear
    n += 8 - static_cast<std::size_t>((cont * kLowBits) >> 56);
  }
  for (; i < text.size(); ++i)
    n += (bytes[i] & 0xC0) != 0x80;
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
  if (offset > text.size())
    offset = text.size();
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
