#include "lsp/json_text.hpp"

#include "large_memory/buffers.hpp"
#include "lsp/limits.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"
#include "json/dump.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lsp {
namespace {

// Block-at-a-time byte tests, so the long strings of a large message (the whole text of a
// document) are crossed at memory speed rather than one byte at a time: sixteen bytes per step
// with the SSE2 every x86-64 has, eight bytes of one word elsewhere. A test gives the marked bytes
// of a block as bits; `first_marked` gives the index of the first.
#if defined(__SSE2__)

constexpr std::size_t kBlock = 16;
using Marks = std::uint32_t;

__m128i load_block(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
Marks marks_of(__m128i equal) { return static_cast<Marks>(_mm_movemask_epi8(equal)); }
__m128i equal_to(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

/// The bytes that matter outside strings: quotes and brackets. `[` and `{` differ only in bit
/// 0x20, as do `]` and `}`, and no other byte becomes either of them with that bit set.
Marks structural_marks(const char* at) {
  const __m128i v = load_block(at);
  const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
  return marks_of(
      _mm_or_si128(equal_to(v, '"'), _mm_or_si128(equal_to(folded, '{'), equal_to(folded, '}'))));
}

/// The bytes that end a string's plain run: its closing quote and escapes.
Marks string_marks(const char* at) {
  const __m128i v = load_block(at);
  return marks_of(_mm_or_si128(equal_to(v, '"'), equal_to(v, '\\')));
}

/// What decoding a string must stop at: those, control characters, and the bytes of UTF-8
/// sequences (checked one by one). As signed bytes, both of the last are below 0x20.
Marks decode_marks(const char* at) {
  const __m128i v = load_block(at);
  return marks_of(_mm_or_si128(_mm_or_si128(equal_to(v, '"'), equal_to(v, '\\')),
                               _mm_cmplt_epi8(v, _mm_set1_epi8(0x20))));
}

std::size_t first_marked(Marks m) { return static_cast<std::size_t>(std::countr_zero(m)); }
/// Marks of the first `n` bytes only.
Marks first_bytes(Marks m, std::size_t n) { return m & ((Marks{1} << n) - 1); }

#else

constexpr std::size_t kBlock = 8;
using Marks = std::uint64_t;

constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The lowest mark is the first byte in the text only when words load little-endian.
static_assert(std::endian::native == std::endian::little);

std::uint64_t load_word(const char* at) {
  std::uint64_t w;
  std::memcpy(&w, at, 8);
  return w;
}

/// The bytes of `w` equal to `c`, each marked by its high bit (exact: no false marks).
std::uint64_t bytes_equal(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ (kLowBits * c);
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

/// The bytes of `w` below 0x20 or from 0x80 on, each marked by its high bit (exact).
std::uint64_t bytes_below_space_or_high(std::uint64_t w) {
  const std::uint64_t low7 = w & ~kHighBits;
  return (~((low7 + kLowBits * (0x80 - 0x20)) & kHighBits) | w) & kHighBits;
}

Marks structural_marks(const char* at) {
  const std::uint64_t w = load_word(at);
  const std::uint64_t folded = w | (kLowBits * 0x20);
  return bytes_equal(w, '"') | bytes_equal(folded, '{') | bytes_equal(folded, '}');
}

Marks string_marks(const char* at) {
  const std::uint64_t w = load_word(at);
  return bytes_equal(w, '"') | bytes_equal(w, '\\');
}

Marks decode_marks(const char* at) {
  const std::uint64_t w = load_word(at);
  return bytes_equal(w, '"') | bytes_equal(w, '\\') | bytes_below_space_or_high(w);
}

std::size_t first_marked(Marks m) { return static_cast<std::size_t>(std::countr_zero(m)) / 8; }
Marks first_bytes(Marks m, std::size_t n) { return m & ((Marks{1} << (8 * n)) - 1); }

#endif

/// The marks of the block at `i` of `text`; a block cut short by the text's end is read from a
/// padded copy, and its missing bytes are never marked.
template <typename Test> Marks block_marks(std::string_view text, std::size_t i, Test test) {
  if (i + kBlock <= text.size())
    return test(text.data() + i);
  char padded[kBlock] = {};
  const std::size_t n = text.size() - i;
  std::memcpy(padded, text.data() + i, n);
  return first_bytes(test(padded), n);
}

/// Index of the first byte at or after `i` that `test` marks, or `text.size()`.
template <typename Test> std::size_t find_marked(std::string_view text, std::size_t i, Test test) {
  for (; i < text.size(); i += kBlock) {
    if (const Marks m = block_marks(text, i, test); m != 0)
      return i + first_marked(m);
  }
  return text.size();
}

/// Strings at least this long are read here and cut out of the text the JSON library parses;
/// shorter ones are not worth the bookkeeping.
constexpr std::size_t long_string_bytes = 256;

/// The four hex digits at `at` of `body`, or -1.
long read_hex4(std::string_view body, std::size_t at) {
  if (body.size() - at < 4)
    return -1;
  long v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const int d = yaml_parser::ascii::hex_digit_value(body[at + k]);
    if (d < 0)
      return -1;
    v = v * 16 + d;
  }
  return v;
}

/// Decodes the escape at `text[i]` (a backslash) to `out`; gives the index after it, or 0 when it
/// is no escape of RFC 8259 (surrogates only in pairs). No escape writes more bytes than it reads.
std::size_t decode_escape(std::string_view text, std::size_t i, char*& out) {
  if (i + 1 >= text.size())
    return 0;
  const char e = text[i + 1];
  i += 2;
  switch (e) {
  case '"':
  case '\\':
  case '/':
    *out++ = e;
    return i;
  case 'b':
    *out++ = '\b';
    return i;
  case 'f':
    *out++ = '\f';
    return i;
  case 'n':
    *out++ = '\n';
    return i;
  case 'r':
    *out++ = '\r';
    return i;
  case 't':
    *out++ = '\t';
    return i;
  case 'u':
    break;
  default:
    return 0;
  }
  long code = read_hex4(text, i);
  if (code < 0)
    return 0;
  i += 4;
  if (code >= 0xDC00 && code <= 0xDFFF)
    return 0; // a low surrogate without its high one
  if (code >= 0xD800 && code <= 0xDBFF) {
    if (text.size() - i < 2 || text[i] != '\\' || text[i + 1] != 'u')
      return 0;
    const long low = read_hex4(text, i + 2);
    if (low < 0xDC00 || low > 0xDFFF)
      return 0;
    i += 6;
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  // UTF-8 of the code point, written here: an escape costs no allocation.
  const auto c = static_cast<std::uint32_t>(code);
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return i;
}

/// How the decoding of a string stopped.
enum class StringEnd { closed, invalid, suspended };

/// Decodes on in a string of `view` (whose bytes are writable at `base`) from `i` (right after its
/// opening quote, or where an earlier call suspended) to `out`, which lies before `i` in the same
/// buffer, accepting exactly what the JSON library accepts: well-formed UTF-8, no raw control
/// character, the escapes of RFC 8259. The writing never overtakes the reading, since no escape
/// writes more bytes than it reads. Moves `i` to the closing quote (closed) and `out` past the
/// decoded bytes. A step that would start at or after `stop` is not taken (suspended); before that,
/// a step reads at most `2 * kBlock` bytes, so bytes in up to `stop + 2 * kBlock` are enough. With
/// `stop` at the end of the text, a string never closed is invalid.
StringEnd decode_in_place(char* const base, const std::string_view view, std::size_t& i, char*& out,
                          std::size_t stop) {
  for (;;) {
    if (i >= stop)
      return i >= view.size() ? StringEnd::invalid : StringEnd::suspended;
    const Marks m = block_marks(view, i, decode_marks);
    const std::size_t plain = m == 0 ? std::min(kBlock, view.size() - i) : first_marked(m);
    // A whole block is copied when the writing lags the reading by a block or more (it then
    // cannot overwrite what is still to be read); only the plain bytes count.
    if (i + kBlock <= view.size() && base + i - out >= static_cast<std::ptrdiff_t>(kBlock))
      std::memcpy(out, base + i, kBlock);
    else
      std::memmove(out, base + i, plain);
    out += plain;
    i += plain;
    if (m == 0)
      continue;
    const auto byte = static_cast<unsigned char>(base[i]);
    if (byte == '"')
      return StringEnd::closed;
    if (byte == '\\') {
      i = decode_escape(view, i, out);
      if (i == 0)
        return StringEnd::invalid;
      continue;
    }
    if (byte < 0x20)
      return StringEnd::invalid;
    const std::size_t len = yaml_parser::utf8::well_formed_length(view, i);
    if (len == 0)
      return StringEnd::invalid;
    for (std::size_t k = 0; k < len; ++k) // forward, byte by byte: `out` is before `i`
      out[k] = base[i + k];
    out += len;
    i += len;
  }
}

/// Where a string token of a message body ends when it is short: the index of its closing quote,
/// when that comes within `long_string_bytes` of `from` (right after its opening quote), else
/// none (a long string, or one never closed).
std::optional<std::size_t> short_string_end(std::string_view text, std::size_t from) {
  const std::string_view window = text.substr(0, std::min(text.size(), from + long_string_bytes));
  for (std::size_t j = from;;) {
    j = find_marked(window, j, string_marks);
    if (j >= window.size())
      return std::nullopt;
    if (window[j] == '"')
      return j;
    j += 2; // the escaped character
  }
}

/// One pass over `text` for its nesting depth (brackets inside strings do not count): whether it
/// nests deeper than `max_depth`.
bool too_deep(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  for (std::size_t i = 0;;) {
    i = find_marked(text, i, structural_marks);
    if (i >= text.size())
      return false;
    const char c = text[i];
    if (c == '[' || c == '{') {
      if (++depth > max_depth)
        return true;
      ++i;
    } else if (c == ']' || c == '}') {
      if (depth > 0) // an unbalanced closer makes the text invalid; the parser reports it
        --depth;
      ++i;
    } else {
      // A string: its closing quote, stepping over each escaped character.
      std::size_t j = i + 1;
      for (;;) {
        j = find_marked(text, j, string_marks);
        if (j >= text.size())
          return false; // never closed: invalid, not too deep
        if (text[j] == '"')
          break;
        j += 2;
      }
      i = j + 1;
    }
  }
}

/// How far ahead of its reading the pass may look: a string's first `long_string_bytes` (whether
/// it is short) and a decoding step.
constexpr std::size_t lookahead_bytes = long_string_bytes + 2 * kBlock;

} // namespace

bool nesting_exceeds(std::string_view text, std::size_t max_depth) {
  return too_deep(text, max_depth);
}

std::optional<nlohmann::json> parse_json(std::string text) {
  return BodyPass().finish(std::move(text));
}

void BodyPass::advance(char* body, std::size_t bytes_in, std::size_t size) {
  if (bytes_in == size)
    read(body, bytes_in, bytes_in);
  else if (bytes_in > lookahead_bytes)
    read(body, bytes_in, bytes_in - lookahead_bytes);
}

void BodyPass::read(char* const base, std::size_t bytes_in, std::size_t stop) {
  // One pass. The long strings are decoded as they are met, one after the other to the front of
  // the body's own buffer, and cut out of what the library reads (their quotes stay, so each is
  // "" there); what is left is the message's small rest, copied out as the pass goes. The text
  // before each long string is copied out before its value is written, and a value never takes
  // more bytes than the string it comes from, so the writing never reaches what is still to be
  // read. A token that is not a valid string makes the text invalid, whatever comes around it: in
  // a valid text every quote outside strings opens one.
  if (invalid_)
    return;
  char* out = base + out_;
  const std::string_view whole(base, bytes_in);
  const std::string_view before_stop = whole.substr(0, stop);
  std::size_t i = next_;
  for (;;) {
    if (in_long_string_) {
      const StringEnd end = decode_in_place(base, whole, i, out, stop);
      if (end == StringEnd::suspended)
        break;
      if (end == StringEnd::invalid) {
        invalid_ = true;
        return;
      }
      LongString& decoded = long_strings_.back();
      decoded.size = static_cast<std::size_t>(out - base) - decoded.at;
      in_long_string_ = false;
      copied_ = i; // the closing quote
      ++i;
      continue;
    }
    if (i >= stop)
      break;
    if (const std::size_t found = find_marked(before_stop, i, structural_marks); found < stop) {
      i = found;
    } else {
      i = stop;
      break;
    }
    const char c = whole[i];
    if (c == '[' || c == '{') {
      if (++depth_ > limits::max_json_depth) {
        invalid_ = true;
        return;
      }
      ++i;
      continue;
    }
    if (c == ']' || c == '}') {
      if (depth_ > 0) // an unbalanced closer makes the text invalid; the parser reports it
        --depth_;
      ++i;
      continue;
    }
    const std::size_t token = tokens_++;
    if (const auto end = short_string_end(whole, i + 1)) {
      i = *end + 1;
      continue;
    }
    rest_.append(whole, copied_, i + 1 - copied_);
    long_strings_.push_back(LongString{token, static_cast<std::size_t>(out - base), 0});
    in_long_string_ = true;
    ++i;
  }
  next_ = i;
  out_ = static_cast<std::size_t>(out - base);
}

std::optional<nlohmann::json> BodyPass::finish(std::string text) && {
  read(text.data(), text.size(), text.size());
  if (invalid_)
    return std::nullopt;
  if (long_strings_.empty()) {
    auto parsed = json::parse(text, limits::max_json_depth);
    if (!parsed.has_value())
      return std::nullopt;
    return std::move(*parsed);
  }
  rest_.append(text, copied_, text.size() - copied_);

  // Each long string but the longest gets a string of its own. The longest (the document's text
  // in a didOpen or a full didChange, which comes first there) stays in the body's buffer, moved
  // to its front when it is not there already, and the buffer becomes its value: the text is
  // never held twice.
  std::size_t longest = 0;
  for (std::size_t k = 1; k < long_strings_.size(); ++k) {
    if (long_strings_[k].size > long_strings_[longest].size)
      longest = k;
  }
  std::vector<json::DecodedString> decoded(long_strings_.size());
  for (std::size_t k = 0; k < long_strings_.size(); ++k) {
    decoded[k].token = long_strings_[k].token;
    if (k != longest)
      decoded[k].value.assign(text, long_strings_[k].at, long_strings_[k].size);
  }
  const LongString& kept = long_strings_[longest];
  if (kept.at != 0)
    std::memmove(text.data(), text.data() + kept.at, kept.size);
  text.resize(kept.size);
  large_memory::release_unused_capacity(text);
  decoded[longest].value = std::move(text);

  auto parsed = json::parse(rest_, limits::max_json_depth, decoded);
  if (!parsed.has_value())
    return std::nullopt;
  return std::move(*parsed);
}

std::string dump_json(const nlohmann::json& value) { return json::dump(value); }

} // namespace lsp
