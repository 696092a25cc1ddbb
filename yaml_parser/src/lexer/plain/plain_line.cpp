// The one-line helpers of plain scalars: which character may start one, how far the text of one
// line reaches in block and in flow context, and where a trailing comment starts.
#include "chars/chars.hpp"
#include "lexer/plain/plain.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yaml_parser::lexer::plain {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

// Any byte of `w` equal to `b` (exact as a yes/no answer).
inline std::uint64_t has_byte(std::uint64_t w, unsigned char b) {
  const std::uint64_t x = w ^ (ones * b);
  return (x - ones) & ~x & highs;
}

// Exact per-byte test: the high bit of each byte of the answer is set where `w` holds `b`.
inline std::uint64_t bytes_equal(std::uint64_t w, unsigned char b) {
  constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = w ^ (ones * b);
  return ~(((x & lows) + lows) | x) & highs;
}

// The ordinary bytes at the start of eight: bytes the line scan would take one by one as text
// or spaces, printable ASCII other than ":" and "#" (and in flow context the flow indicators).
struct OrdinaryRun {
  std::size_t length = 0; ///< how many bytes, 0..8, from the first
  std::size_t text = 0;   ///< of those, up to the last one that is not a space (0: all spaces)
};

template <bool Flow> inline OrdinaryRun ordinary_run(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  const std::uint64_t below = (w - ones * 0x20) & ~w & highs; // controls and tab
  std::uint64_t special = (w & highs) | has_byte(w, 0x7F) | has_byte(w, ':') | has_byte(w, '#');
  if constexpr (Flow) {
    special |= has_byte(w, ',') | has_byte(w, '[') | has_byte(w, ']') | has_byte(w, '{') |
               has_byte(w, '}');
  }
  // The borrow of these tests can mark a byte above a true hit, never below the first one: the
  // lowest mark is exact, and every byte under it is ordinary.
  const std::uint64_t marks = below | special;
  OrdinaryRun run;
  run.length = marks == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  if (run.length == 0)
    return run;
  std::uint64_t text = ~bytes_equal(w, ' ') & highs;
  if (run.length < 8)
    text &= (std::uint64_t{1} << (8 * run.length)) - 1;
  if (text != 0)
    run.text = static_cast<std::size_t>(63 - std::countl_zero(text)) / 8 + 1;
  return run;
}

#if defined(__SSE2__)
// The same for the sixteen bytes at `p`, of which only the first `limit` (at least one) belong to
// the text: the bytes after them count as stops. Most values and keys are shorter than sixteen
// bytes, so one compare settles them where a word test and a byte-wise walk of the rest would
// take several unpredictable turns.
template <bool Flow> inline OrdinaryRun ordinary_run16(const unsigned char* p, std::size_t limit) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Signed: bytes from 0x80 on compare below 0x20, with the controls and the tab.
  __m128i special =
      _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
  special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(':')));
  special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8('#')));
  if constexpr (Flow) {
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8('[')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(']')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8('{')));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8('}')));
  }
  auto marks = static_cast<std::uint32_t>(_mm_movemask_epi8(special));
  if (limit < 16)
    marks |= ~std::uint32_t{0} << limit;
  OrdinaryRun run;
  run.length = marks == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(marks));
  const auto spaces =
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
  const std::uint32_t text = ~spaces & ((std::uint32_t{1} << run.length) - 1);
  if (text != 0)
    run.text = static_cast<std::size_t>(32 - std::countl_zero(text));
  return run;
}
#endif

inline bool is_blank(unsigned char b) { return ascii::is_blank(static_cast<char>(b)); }

inline bool is_flow_indicator(unsigned char b) {
  return ascii::is_flow_indicator(static_cast<char>(b));
}

// The character at byte `i` of `text` is an ns-char; false at the end of the text.
bool ns_char_at(std::string_view text, std::size_t i) {
  if (i >= text.size())
    return false;
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80)
    return b >= 0x21 && b <= 0x7E;
  return chars::is_ns_char(utf8::decode(text, i).code_point);
}

// The walk shared by both contexts. `end` follows the last non-blank character taken, so the
// result never carries trailing blanks. `readable` (at least `text.size()`): how many bytes from
// `text.data()` on may be read, the rest of the source after the line included.
template <bool Flow> std::string_view scan_line(std::string_view text, std::size_t readable) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::size_t end = 0;
  // Eight bytes at a time, where the text holds them: true when all eight were ordinary.
  const auto word_run = [&] {
    if constexpr (std::endian::native == std::endian::little) {
      if (i + 8 <= n) {
        const OrdinaryRun run = ordinary_run<Flow>(p + i);
        if (run.text != 0)
          end = i + run.text;
        i += run.length;
        return run.length == 8;
      }
    }
    return false;
  };
  while (i < n) {
#if defined(__SSE2__)
    if (i + 16 <= readable) {
      const OrdinaryRun run = ordinary_run16<Flow>(p + i, n - i);
      if (run.text != 0)
        end = i + run.text;
      i += run.length;
      if (i == n)
        break;
      if (run.length == 16)
        continue;
    } else if (word_run()) {
      continue;
    }
#else
    if (word_run())
      continue;
#endif
    // The byte at `i` needs the byte-wise walk.
    const unsigned char b = p[i];
    if (b >= 0x80) {
      const auto [c, len] = utf8::decode(text, i);
      if (!chars::is_ns_char(c))
        break; // U+FEFF, C1 controls, U+FFFE, U+FFFF
      i += len;
      end = i;
      continue;
    }
    if (is_blank(b)) {
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F)
      break;
    if (b == '#' && i > 0 && is_blank(p[i - 1]))
      break;
    if (b == ':') {
      if constexpr (Flow) {
        if (i + 1 == n || is_blank(p[i + 1]) || is_flow_indicator(p[i + 1]))
          break;
      } else {
        if (!ns_char_at(text, i + 1))
          break;
      }
    }
    if constexpr (Flow) {
      if (is_flow_indicator(b))
        break;
    }
    ++i;
    end = i;
  }
  return text.substr(0, end);
}

} // namespace

bool ns_plain_first_block(char32_t ch, std::string_view text) {
  if (ch == '-' || ch == ':' || ch == '?') {
    // Only as the start of longer text: "- x", ": x" and "? x" are indicators.
    return ns_char_at(text, 1);
  }
  if (ch < 0x80 && ascii::is_indicator(static_cast<char>(ch)))
    return false;
  // Blanks, breaks and U+FEFF are no ns-chars either.
  return chars::is_ns_char(ch);
}

std::string_view scan_plain_line_block(std::string_view text) {
  return scan_line<false>(text, text.size());
}

std::string_view scan_plain_line_block_in(std::string_view text, std::size_t readable) {
  return scan_line<false>(text, readable);
}

std::string_view scan_plain_line_flow(std::string_view text) {
  return scan_line<true>(text, text.size());
}

std::optional<std::string_view> extract_trailing_comment(std::string_view text) {
  std::size_t from = 0;
  while (from < text.size()) {
    const void* hit = std::memchr(text.data() + from, '#', text.size() - from);
    if (!hit)
      break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (at == 0 || is_blank(static_cast<unsigned char>(text[at - 1])))
      return text.substr(at + 1);
    from = at + 1;
  }
  return std::nullopt;
}

} // namespace yaml_parser::lexer::plain
