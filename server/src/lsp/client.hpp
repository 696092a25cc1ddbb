// The client handle: how server code talks to the editor outside of answers — notifications
// ("textDocument/publishDiagnostics", "window/logMessage") and requests such as
// "client/registerCapability" whose answer it can wait for. Cheap to copy.
#pragma once

#include "lsp/answer.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace lsp {

namespace detail {
struct ClientChannel;
}

/// A shared handle to the connection's outgoing side. Everything sent through it is dropped
/// unless the protocol state is initialized or shut down, and after the handle was closed (at
/// `exit` or at end of input). A default-constructed handle drops everything.
class Client {
public:
  Client() = default;
  explicit Client(std::shared_ptr<detail::ClientChannel> channel);

  /// Sends a notification; `params` null leaves "params" out. Safe to call from any thread: the
  /// message is handed to the server's io_context and written in call order.
  void send_notification(std::string method, nlohmann::json params) const;

  /// The start of a notification whose params the caller writes as JSON text:
  /// `{"jsonrpc":"2.0","method":"<method>","params":`. For large params that are cheaper to
  /// write directly than to build as a tree, written once, into the message itself.
  static std::string notification_head(std::string_view method);
  /// Sends `message`: `notification_head(method)` followed by the params as one complete JSON
  /// value (valid UTF-8). One byte of spare capacity spares the closing brace a copy.
  void send_notification_text(std::string_view method, std::string message) const;

  /// Sends a request with a fresh integer id and waits for the client's answer (its "result" or
  /// its "error"). Must be awaited by a coroutine running on the server's io_context. Answers
  /// -32002 "Server not initialized" without sending when the protocol state forbids sending,
  /// and -32800 "Canceled" when the handle is closed before the answer comes or the awaiting
  /// job is cancelled.
  asio::awaitable<Answer> send_request(std::string method, nlohmann::json params) const;

private:
  std::shared_ptr<detail::ClientChannel> channel_;
};

} // namespace lsp
