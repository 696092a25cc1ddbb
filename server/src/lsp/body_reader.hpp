// Message bodies read off a byte stream as they arrive: the framing splits the stream, and the
// decoding pass of a large body (json_text) reads on beside the reading, on a thread of its own,
// as the body's pieces come in; when the last byte is in, only its tail is left to decode. A
// large body's pieces come from a peer writing into a pipe, so the reading waits on the writer
// between them; decoding on the reading thread instead would add the whole decode to the time
// the writer waits. Small bodies are handed on as they are and decoded whole by their taker.
#pragma once

#include "lsp/framing.hpp"
#include "lsp/json_text.hpp"
#include "lsp/source.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

class DecodingThread;

class BodyReader {
public:
  /// Bodies the pass reads beside the reading by default: below this a thread's wake-ups cost
  /// more than the decode they would hide.
  static constexpr std::size_t default_decoded_beside_from = std::size_t{256} << 10;

  /// Bodies of at least `decoded_beside_from` bytes that arrive in more than one piece are
  /// decoded beside the reading; the thread for it starts with the first such body.
  explicit BodyReader(std::size_t decoded_beside_from = default_decoded_beside_from);
  /// Stops the decoding thread, dropping the pass of a body still being read.
  ~BodyReader();
  BodyReader(const BodyReader&) = delete;
  BodyReader& operator=(const BodyReader&) = delete;

  /// `FrameDecoder::feed`, giving each completed body with its pass: a large body that spans
  /// pieces has had its pass read through it by the time it is given (this waits for that), in
  /// stream order with the bodies around it. O(bytes.size()) here, plus the wait for the pass's
  /// last step (the bytes of the last piece).
  std::optional<FrameError> feed(std::string_view bytes, std::vector<Body>& bodies);

  /// Whether a message's body is being read (its header block is complete).
  bool in_body() const { return frames_.in_body(); }

private:
  std::size_t decoded_beside_from_;
  FrameDecoder frames_;
  std::vector<std::string> completed_;
  bool decoding_beside_ = false; // the body being read is decoded by `decoding_`
  // Declared last: stopped before the body it may still be reading goes.
  std::unique_ptr<DecodingThread> decoding_;
};

} // namespace lsp
