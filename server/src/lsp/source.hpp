// The two ends the server core talks through: a source it pulls framed message bodies from, one
// at a time and only when it can take one (so reading pauses by simply not asking), and a sink
// for outgoing message texts. The stdio threads and the tests both implement them.
#pragma once

#include "lsp/framing.hpp"
#include "lsp/json_text.hpp"

#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace lsp {

/// The input ended (end of file, or the reader gave up).
struct EndOfInput {};

/// A message body, and the decoding pass its reader began on it while it arrived (a pass that
/// read nothing yet when the reader begins none).
struct Body {
  Body(std::string bytes, BodyPass begun = {}) : bytes(std::move(bytes)), begun(std::move(begun)) {}
  std::string bytes;
  BodyPass begun;
};

/// One item of input: a message body, the framing error that broke the stream, or its end.
/// After a FrameError or EndOfInput the server asks for nothing more.
using InputItem = std::variant<Body, FrameError, EndOfInput>;

class FrameSource {
public:
  virtual ~FrameSource() = default;
  /// Asks for the next item. `deliver` must be called exactly once, later — never from inside
  /// this call — on the server's io_context thread. The server never has two asks outstanding.
  virtual void request_next(std::function<void(InputItem)> deliver) = 0;
};

/// What an outgoing message is to a writer that holds messages back: an answer to a request may
/// pass the other messages it still holds (the protocol orders neither answers against
/// notifications nor answers among themselves), so a client that reads late gets an answer after
/// what is already on its way, not after everything that waits.
enum class MessageKind : bool { other, answer };

/// Receives the JSON text of each outgoing message on the io_context thread, in order except
/// for answers as above; framing it is the sink's business.
using MessageSink = std::function<void(std::string text, MessageKind kind)>;

} // namespace lsp
