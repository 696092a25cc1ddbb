#include "yaml_parser/pos.hpp"

#include "large_memory/pages.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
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

std::uint64_t load_word(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, 8);
  return w;
}

std::uint64_t break_marks(std::uint64_t w) { return bytes_equal(w, '\n') | bytes_equal(w, '\r'); }

/// Columns of the eight bytes of `w`: bytes that are not continuation bytes, plus one more for
/// each four-byte lead when `utf16`. The marks are summed by one multiplication: a popcount
/// instruction is not in the baseline instruction set, and its library fallback is slow.
std::uint64_t word_units(std::uint64_t w, bool utf16) {
  const std::uint64_t cont = ((w >> 7) & ~(w >> 6)) & kLowBits; // bit 7 set, bit 6 clear
  std::uint64_t units = 8 - ((cont * kLowBits) >> 56);
  if (utf16) {
    // A byte is >= 0xF0 exactly when its high nibble is all ones.
    const std::uint64_t four = w & (w << 1) & (w << 2) & (w << 3) & kHighBits;
    units += ((four >> 7) * kLowBits) >> 56;
  }
  return units;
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

/// Tables smaller than this take their few faults as they come.
constexpr std::size_t kPrefaultFrom = 64 * 1024;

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
  // The same pass notes whether any byte is non-ASCII: only then are checkpoints needed.
  std::uint64_t high = 0;
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t w = load_word(bytes + i);
    high |= w;
    estimate += ((break_marks(w) >> 7) * kLowBits) >> 56;
  }
  for (; i < size; ++i) {
    high |= static_cast<unsigned char>(bytes[i]);
    estimate += bytes[i] == '\n' || bytes[i] == '\r';
  }
  breaks_.reserve(estimate);
  if (estimate * sizeof(std::uint32_t) >= kPrefaultFrom)
    // A large text's table spans hundreds of pages: they come in with one call, not a fault each.
    large_memory::prefault(breaks_.data(), breaks_.data() + estimate);
  if ((high & kHighBits) != 0)
    build_checkpoints();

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
    for (std::uint64_t marks = break_marks(load_word(bytes + i)); marks != 0; marks &= marks - 1)
      record(i + static_cast<std::size_t>(__builtin_ctzll(marks)) / 8);
  }
  for (; i < size; ++i)
    if (bytes[i] == '\n' || bytes[i] == '\r')
      record(i);
}

void LineIndex::build_checkpoints() {
  const std::string_view text = *source_;
  checkpoints_.reserve(text.size() / checkpoint_bytes + 1);
  Checkpoint at{0, 0};
  checkpoints_.push_back(at);
  for (std::size_t block = checkpoint_bytes; block <= text.size(); block += checkpoint_bytes) {
    const std::string_view bytes = text.substr(block - checkpoint_bytes, checkpoint_bytes);
    at.scalars += static_cast<std::uint32_t>(pos::count_chars(bytes));
    at.four_byte += static_cast<std::uint32_t>(count_four_byte_leads(bytes));
    checkpoints_.push_back(at);
  }
}

std::uint64_t LineIndex::units_between(std::uint32_t start, std::uint32_t end, bool utf16) const {
  const char* const bytes = source_->data();
  std::uint64_t units = 0;
  std::uint32_t i = start;
  for (; i + 8 <= end; i += 8)
    units += word_units(load_word(bytes + i), utf16);
  for (; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    units += !is_continuation(byte) + (utf16 && byte >= 0xF0);
  }
  return units;
}

std::uint64_t LineIndex::units_before(std::uint32_t offset, bool utf16) const {
  const std::size_t k = offset / checkpoint_bytes;
  const Checkpoint& at = checkpoints_[k];
  const auto block = static_cast<std::uint32_t>(k * checkpoint_bytes);
  return at.scalars + (utf16 ? at.four_byte : 0) + units_between(block, offset, utf16);
}

std::uint32_t LineIndex::columns(std::uint32_t line_start, std::uint32_t offset, bool utf16) const {
  if (checkpoints_.empty())
    return offset - line_start; // all ASCII: one column per byte
  // Near the line's start a direct count is cheaper than two checkpoint counts.
  if (offset - line_start <= 2 * checkpoint_bytes)
    return static_cast<std::uint32_t>(units_between(line_start, offset, utf16));
  return static_cast<std::uint32_t>(units_before(offset, utf16) - units_before(line_start, utf16));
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
  return {at.line, columns(at.line_start, offset, false)};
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

std::pair<std::uint32_t, std::uint32_t> LineIndex::line_character(std::uint32_t offset) const {
  const Located at = locate(offset);
  if (!at.has_column)
    return {at.line - 1, 0};
  return {at.line - 1, columns(at.line_start, offset, unit_ == ColumnUnit::Utf16CodeUnits)};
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
  const std::uint32_t start = line_start(line);
  const std::uint32_t end = line_end(line);
  if (checkpoints_.empty()) // all ASCII: one column per byte
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{start} + character, end));
  const bool utf16 = unit_ == ColumnUnit::Utf16CodeUnits;
  // Columns are counted from the text's start below, so the wanted one is shifted likewise: the
  // walk ends at the last character boundary whose count does not exceed `target`.
  std::uint32_t i = start;
  std::uint64_t units = 0;
  std::uint64_t target = character;
  if (end - start > 2 * checkpoint_bytes) {
    units = units_before(start, utf16);
    target += units;
    // The last checkpoint inside the line at or below the target; the walk starts there.
    const std::size_t first = start / checkpoint_bytes + 1;
    const std::size_t last = end / checkpoint_bytes + 1; // one past
    const auto count_at = [&](std::size_t k) {
      return checkpoints_[k].scalars + (utf16 ? std::uint64_t{checkpoints_[k].four_byte} : 0);
    };
    std::size_t low = first;
    std::size_t high = last;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (count_at(mid) <= target) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    if (low > first) {
      i = static_cast<std::uint32_t>((low - 1) * checkpoint_bytes);
      units = count_at(low - 1);
    }
  }
  // Whole words while every character in them fits, then byte by byte.
  const char* const bytes = text.data();
  for (; i + 8 <= end; i += 8) {
    const std::uint64_t w = word_units(load_word(bytes + i), utf16);
    if (units + w > target)
      break;
    units += w;
  }
  for (; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (is_continuation(byte))
      continue; // part of a character already counted, or a stray byte that counts nothing
    const std::uint64_t width = utf16 && byte >= 0xF0 ? 2 : 1;
    if (units + width > target)
      break;
    units += width;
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
