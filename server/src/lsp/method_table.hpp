// The method table: one entry per routed LSP method, from its name to an asynchronous handler.
// The framework consults it after the protocol state allows a message; it knows no method by
// name except the lifecycle ones the server core handles itself ("exit", "$/cancelRequest").
#pragma once

#include "lsp/answer.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lsp {

/// A request handler. It receives the request's "params" (moved out of the message; null when
/// the message had none) and runs as a job on the server's io_context. Its result is a JSON value
/// or a `JsonText` written ahead. An exception escaping it is answered -32603 "Internal error".
using RequestHandler = std::function<asio::awaitable<Reply>(nlohmann::json params)>;

/// A notification handler; like RequestHandler, but with nothing to answer. An exception escaping
/// it is sent to the client as a "window/logMessage" of type Error ("<method> failed: <what>"),
/// unless `exit` stopped the job.
using NotificationHandler = std::function<asio::awaitable<void>(nlohmann::json params)>;

/// Whether a method needs a "params" member. When it does and the message has none (or null),
/// the framework answers a request -32602 "Missing params field" and drops a notification,
/// without starting a job.
enum class Params { required, ignored };

class MethodTable {
public:
  struct RequestEntry {
    Params params;
    RequestHandler handler;
  };
  struct NotificationEntry {
    Params params;
    NotificationHandler handler;
  };

  /// Adds or replaces the handler of a request method.
  void on_request(std::string method, Params params, RequestHandler handler);
  /// Adds or replaces the handler of a notification method.
  void on_notification(std::string method, Params params, NotificationHandler handler);

  /// Null when the method has no handler.
  const RequestEntry* find_request(std::string_view method) const;
  const NotificationEntry* find_notification(std::string_view method) const;

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, RequestEntry, Hash, std::equal_to<>> requests_;
  std::unordered_map<std::string, NotificationEntry, Hash, std::equal_to<>> notifications_;
};

} // namespace lsp
