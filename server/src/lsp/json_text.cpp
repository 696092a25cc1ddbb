#include "lsp/json_text.hpp"

#include "large_memory/buffers.hpp"
#include "lsp/limits.hpp"
#include "yaml_parser/ascii.hpp"
#include "yaml_parser/utf8.hpp"
#include "json/dump.hpp"
#include "json/parse.hpp"

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lsp {
namespace {

// Word-at-a-time byte tests: eight bytes per step, so the long strings of a large message (the
// whole text of a document) are crossed at memory speed rather than one byte at a time.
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

/// Whether some byte of `w` is below 0x20 (a control character, which a JSON string may not
/// hold raw). Exact as a yes or no, not per byte.
bool has_control(std::uint64_t w) { return ((w - kLowBits * 0x20) & ~w & kHighBits) != 0; }

/// The bytes that matter outside strings: quotes and brackets. `[` and `{` differ only in bit
/// 0x20, as do `]` and `}`, and no other byte becomes either of them with that bit set.
std::uint64_t structural_marks(std::uint64_t w) {
  const std::uint64_t folded = w | (kLowBits * 0x20);
  return bytes_equal(w, '"') | bytes_equal(folded, '{') | bytes_equal(folded, '}');
}

/// The bytes that matter inside a string: its closing quote and escapes.
std::uint64_t string_marks(std::uint64_t w) { return bytes_equal(w, '"') | bytes_equal(w, '\\'); }

/// Index of the first byte at or after `i` that `marks` flags, or `text.size()`.
template <typename Marks>
std::size_t find_marked(std::string_view text, std::size_t i, Marks marks) {
  for (; i + 8 <= text.size(); i += 8) {
    if (const std::uint64_t m = marks(load_word(text.data() + i)); m != 0)
      return i + static_cast<std::size_t>(std::countr_zero(m)) / 8;
  }
  for (; i < text.size(); ++i) {
    if (marks(static_cast<std::uint64_t>(static_cast<unsigned char>(text[i]))) != 0)
      return i;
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

/// Where a decoded string goes: a string of its own.
struct AppendTo {
  std::string& out;
  void append(const char* from, std::size_t n) { out.append(from, n); }
  void put(char c) { out += c; }
};

/// Or the buffer it is read from, written from `at` on: no escape writes more bytes than it
/// reads, so the writing never overtakes the reading.
struct WriteAt {
  char* at;
  void append(const char* from, std::size_t n) {
    if (at != from)
      std::memmove(at, from, n);
    at += n;
  }
  void put(char c) { *at++ = c; }
};

/// Writes the decoded value of a JSON string's body (between its quotes) to `out`, accepting
/// exactly what the JSON library accepts: well-formed UTF-8, no raw control character, the
/// escapes of RFC 8259 with surrogates only in pairs. Runs between escapes are checked word by
/// word and copied in one move. False when the body is not a valid string.
template <class Sink> bool decode_string(std::string_view body, Sink& out) {
  std::size_t run = 0; // start of the run not yet copied
  std::size_t i = 0;
  while (i < body.size()) {
    // Plain ASCII words: nothing to check or decode.
    while (i + 8 <= body.size()) {
      const std::uint64_t w = load_word(body.data() + i);
      if ((w & kHighBits) != 0 || has_control(w) || bytes_equal(w, '\\') != 0)
        break;
      i += 8;
    }
    if (i >= body.size())
      break;
    const auto byte = static_cast<unsigned char>(body[i]);
    if (byte < 0x20)
      return false;
    if (byte >= 0x80) {
      const std::size_t len = yaml_parser::utf8::well_formed_length(body, i);
      if (len == 0)
        return false;
      i += len;
      continue;
    }
    if (byte != '\\') {
      ++i;
      continue;
    }
    out.append(body.data() + run, i - run);
    if (i + 1 >= body.size())
      return false;
    const char e = body[i + 1];
    i += 2;
    switch (e) {
    case '"':
    case '\\':
    case '/':
      out.put(e);
      break;
    case 'b':
      out.put('\b');
      break;
    case 'f':
      out.put('\f');
      break;
    case 'n':
      out.put('\n');
      break;
    case 'r':
      out.put('\r');
      break;
    case 't':
      out.put('\t');
      break;
    case 'u': {
      long code = read_hex4(body, i);
      if (code < 0)
        return false;
      i += 4;
      if (code >= 0xDC00 && code <= 0xDFFF)
        return false; // a low surrogate without its high one
      if (code >= 0xD800 && code <= 0xDBFF) {
        if (body.size() - i < 2 || body[i] != '\\' || body[i + 1] != 'u')
          return false;
        const long low = read_hex4(body, i + 2);
        if (low < 0xDC00 || low > 0xDFFF)
          return false;
        i += 6;
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
      std::string bytes;
      yaml_parser::utf8::append(bytes, static_cast<char32_t>(code));
      out.append(bytes.data(), bytes.size());
      break;
    }
    default:
      return false;
    }
    run = i;
  }
  out.append(body.data() + run, body.size() - run);
  return true;
}

/// A long string of a message body: its place among the string tokens and its body's bytes
/// [start, end), between its quotes.
struct LongString {
  std::size_t token = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};

/// What one pass over a message body found: whether it nests too deep or cannot be valid JSON,
/// and where its long strings are.
struct Scan {
  bool too_deep = false;
  bool invalid = false;
  std::vector<LongString> long_strings;
};

/// One pass over `text`: nesting depth (brackets inside strings do not count) and, when
/// `find_long` is set, the long strings. Stops at the first reason to refuse the text.
Scan scan(std::string_view text, std::size_t max_depth, bool find_long) {
  Scan out;
  std::size_t depth = 0;
  std::size_t tokens = 0;
  std::size_t i = 0;
  for (;;) {
    i = find_marked(text, i, structural_marks);
    if (i >= text.size())
      return out;
    const char c = text[i];
    if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        out.too_deep = true;
        return out;
      }
      ++i;
      continue;
    }
    if (c == ']' || c == '}') {
      // An unbalanced closer makes the text invalid; the parser reports it.
      if (depth > 0)
        --depth;
      ++i;
      continue;
    }
    // A string: find its closing quote, stepping over each escaped character.
    const std::size_t open = i;
    std::size_t j = open + 1;
    for (;;) {
      j = find_marked(text, j, string_marks);
      if (j >= text.size()) {
        out.invalid = true; // never closed
        return out;
      }
      if (text[j] == '"')
        break;
      j += 2;
    }
    const std::size_t token = tokens++;
    if (find_long && j - open - 1 >= long_string_bytes)
      out.long_strings.push_back(LongString{token, open + 1, j});
    i = j + 1;
  }
}

} // namespace

bool nesting_exceeds(std::string_view text, std::size_t max_depth) {
  return scan(text, max_depth, false).too_deep;
}

std::optional<nlohmann::json> parse_json(std::string text) {
  Scan found = scan(text, limits::max_json_depth, true);
  if (found.too_deep || found.invalid)
    return std::nullopt;
  if (found.long_strings.empty()) {
    auto parsed = json::parse(text, limits::max_json_depth);
    if (!parsed.has_value())
      return std::nullopt;
    return std::move(*parsed);
  }
  // The long strings are cut out (their quotes stay, so each is "" in what the library reads)
  // and handed to the parse already decoded; what is left is the message's small rest.
  std::string rest;
  std::size_t cut_bytes = 0;
  for (const auto& cut : found.long_strings)
    cut_bytes += cut.end - cut.start;
  rest.reserve(text.size() - cut_bytes);
  std::size_t from = 0;
  for (const auto& cut : found.long_strings) {
    rest.append(text.data() + from, cut.start - from);
    from = cut.end;
  }
  rest.append(text.data() + from, text.size() - from);

  // Each long string but the longest is decoded into a string of its own. The longest (the
  // document's text in a didOpen or a full didChange) is decoded to the front of the body's own
  // buffer, which then becomes its value: the text is never held twice. The others are read
  // first, since that writing overwrites them. A token that is not a valid string makes the
  // text invalid, whatever comes around it: in a valid text every quote outside strings opens
  // one.
  std::size_t longest = 0;
  for (std::size_t k = 1; k < found.long_strings.size(); ++k) {
    const auto& cut = found.long_strings[k];
    if (cut.end - cut.start > found.long_strings[longest].end - found.long_strings[longest].start)
      longest = k;
  }
  std::vector<json::DecodedString> decoded(found.long_strings.size());
  for (std::size_t k = 0; k < found.long_strings.size(); ++k) {
    const auto& cut = found.long_strings[k];
    decoded[k].token = cut.token;
    if (k == longest)
      continue;
    decoded[k].value.reserve(cut.end - cut.start); // escapes only shrink
    AppendTo sink{decoded[k].value};
    if (!decode_string(std::string_view(text).substr(cut.start, cut.end - cut.start), sink))
      return std::nullopt;
  }
  const auto& cut = found.long_strings[longest];
  WriteAt sink{text.data()};
  if (!decode_string(std::string_view(text).substr(cut.start, cut.end - cut.start), sink))
    return std::nullopt;
  text.resize(static_cast<std::size_t>(sink.at - text.data()));
  large_memory::release_unused_capacity(text);
  decoded[longest].value = std::move(text);

  auto parsed = json::parse(rest, limits::max_json_depth, decoded);
  if (!parsed.has_value())
    return std::nullopt;
  return std::move(*parsed);
}

std::string dump_json(const nlohmann::json& value) { return json::dump(value); }

} // namespace lsp
