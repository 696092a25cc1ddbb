// The one place where message text becomes JSON and JSON becomes text: a guarded parse that
// refuses over-deep nesting before the recursive library sees it and never throws, and a dump
// that never throws on invalid UTF-8.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

/// True when arrays and objects in `text` nest deeper than `max_depth` (brackets inside strings
/// do not count). Does not validate the text otherwise. O(text.size()), no allocation.
bool nesting_exceeds(std::string_view text, std::size_t max_depth);

/// Parses a message body, which it consumes: the buffer of a long body becomes the value of its
/// longest string (the document's text of a didOpen or a full didChange), so that text is never
/// held twice. Absent when the text is not one valid JSON value (including invalid UTF-8 in
/// strings) or nests deeper than limits::max_json_depth. Never throws, except std::bad_alloc.
std::optional<nlohmann::json> parse_json(std::string text);

/// The one pass of `parse_json` over a body, begun while the body still arrives: each `advance`
/// reads on as far as the bytes in allow, decoding the long strings it meets into the body's own
/// buffer, so that once the last byte is in only the tail is left to read. `finish` gives what
/// `parse_json` gives for the whole body, whatever pieces it came in. Moves with its body; not
/// thread-safe (one thread at a time).
class BodyPass {
public:
  /// Reads on in `body`, the room of one body of `size` bytes whose first `bytes_in` arrived so
  /// far (every call with the same room, `bytes_in` never less than before; bytes already in may
  /// be rewritten here, never elsewhere). Stops a little short of the bytes in until all are in,
  /// so that nothing it decides waits on bytes not yet in. Touches no byte at or past
  /// `bytes_in`, so another thread may write those meanwhile. O(bytes added since the last call).
  void advance(char* body, std::size_t bytes_in, std::size_t size);

  /// `parse_json` of `body`, the whole body whose beginning `advance` saw (or none of it). Never
  /// throws, except std::bad_alloc.
  std::optional<nlohmann::json> finish(std::string body) &&;

private:
  /// A long string decoded: its place among the string tokens, and where its value lies in the
  /// body's buffer.
  struct LongString {
    std::size_t token = 0;
    std::size_t at = 0;
    std::size_t size = 0;
  };
  /// Reads the bytes before `stop` of `body`, whose first `bytes_in` are in.
  void read(char* body, std::size_t bytes_in, std::size_t stop);

  std::size_t next_ = 0;   // the first byte not read yet
  std::size_t out_ = 0;    // where the next decoded byte of a long string goes
  std::size_t copied_ = 0; // the bytes before this are in `rest_` or decoded
  std::size_t depth_ = 0;
  std::size_t tokens_ = 0;
  bool in_long_string_ = false; // `next_` is inside the last of `long_strings_`
  bool invalid_ = false;        // not one valid JSON value, or too deep: nothing more is read
  std::vector<LongString> long_strings_;
  std::string rest_; // the text around the long strings, each of them "" there
};

/// Compact JSON text of `value`; bytes that are not valid UTF-8 inside strings become U+FFFD.
std::string dump_json(const nlohmann::json& value);

} // namespace lsp
