// Message bodies read off a byte stream as they arrive: the framing splits the stream, and the
// decoding pass of a body (json_text) reads on with each piece of it, so that when the last byte
// of a large body is in, only its tail is left to decode. Meant for the thread that reads the
// input, which waits on the peer's writing between pieces anyway.
#pragma once

#include "lsp/framing.hpp"
#include "lsp/json_text.hpp"
#include "lsp/source.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

class BodyReader {
public:
  /// `FrameDecoder::feed`, giving each completed body with its pass: a body that spans pieces
  /// has had its pass read on through each piece before the last. O(bytes.size()).
  std::optional<FrameError> feed(std::string_view bytes, std::vector<Body>& bodies);

  /// Whether a message's body is being read (its header block is complete).
  bool in_body() const { return frames_.in_body(); }

private:
  FrameDecoder frames_;
  BodyPass pass_; // of the body being read; one that read nothing between bodies
  std::vector<std::string> completed_;
};

} // namespace lsp
