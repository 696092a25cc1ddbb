// "Content-Length" framing: an incremental decoder that turns a byte stream into message bodies,
// and the header written before each outgoing body. Knows nothing of JSON; bodies are raw bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

/// Why a byte stream cannot be framed. Each one ends the stream: after it, no boundary between
/// messages can be trusted.
enum class FrameError {
  malformed_header,       ///< a header line without ":", a bad length value, or an oversize block
  missing_content_length, ///< a header block without "Content-Length"
  too_large,              ///< "Content-Length" above limits::max_content_length
};

/// Splits a byte stream into message bodies. Header lines end with CR LF (a bare LF is accepted
/// too); names are matched without regard to case; headers other than "Content-Length" (for
/// example "Content-Type") are ignored. The body is read incrementally, so a body may arrive in
/// any number of pieces and several bodies may arrive in one piece.
class FrameDecoder {
public:
  /// Consumes `bytes`, appending each completed body to `frames` in stream order. Returns the
  /// error that broke the stream, if any; bodies completed before the error are still appended.
  /// Once failed, the decoder ignores further input and keeps answering the same error.
  /// O(bytes.size()).
  std::optional<FrameError> feed(std::string_view bytes, std::vector<std::string>& frames);

  /// Whether a message's body is being read (its header block is complete).
  bool in_body() const { return phase_ == Phase::body; }

  /// The body being read: the bytes in so far, or null outside a body. Its room holds the whole
  /// announced size, so its bytes never move while it is read. The caller may rewrite bytes
  /// already in (a pass that decodes them in place), but never adds or removes any.
  std::string* body_so_far() { return phase_ == Phase::body ? &body_ : nullptr; }

  /// The announced size of the body being read (while `in_body()`).
  std::size_t body_length() const { return body_length_; }

  /// True when nothing of an unfinished message is buffered.
  bool idle() const { return phase_ == Phase::header && line_.empty() && header_bytes_ == 0; }

private:
  enum class Phase { header, body, failed };
  std::optional<FrameError> header_line(std::string_view line);
  std::optional<FrameError> fail(FrameError e);
  /// Brings in the pages of a large body up to a run past `end` (its bytes so far after the
  /// next append) in one call each run, instead of one fault per fresh page as bytes arrive.
  void prefault_body(std::size_t end);

  Phase phase_ = Phase::header;
  FrameError error_ = FrameError::malformed_header;
  std::string line_;             // the unfinished header line
  std::size_t header_bytes_ = 0; // bytes of the current header block so far
  std::optional<std::size_t> content_length_;
  std::string body_;
  std::size_t body_length_ = 0;
  std::size_t prefaulted_ = 0; // bytes of the body's buffer whose pages are in
};

/// The header block written before a body of `body_length` bytes:
/// "Content-Length: <n>\r\n\r\n".
std::string frame_header(std::size_t body_length);

} // namespace lsp
