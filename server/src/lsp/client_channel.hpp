// Internal: the shared state behind every copy of a Client — the link to the server core's
// output, the protocol-state check and the requests waiting for the client's answer. Used only
// by client.cpp and server.cpp, on the io_context thread.
#pragma once

#include "lsp/answer.hpp"
#include "lsp/jsonrpc.hpp"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace lsp::detail {

struct ClientChannel {
  struct Pending {
    explicit Pending(asio::io_context& io) : wake(io, asio::steady_timer::time_point::max()) {}
    asio::steady_timer wake; // cancelled when the answer is stored or the channel closes
    std::optional<Answer> answer;
  };

  explicit ClientChannel(asio::io_context& io_context) : io(io_context) {}

  /// Marks the channel closed and wakes every waiting request (they answer "Canceled").
  void close() {
    closed = true;
    write = nullptr;
    may_send = nullptr;
    for (auto& [id, pending] : pending)
      pending->wake.cancel();
  }

  /// Hands a peer's response to the request waiting for it; other responses are ignored.
  void deliver(jsonrpc::Response response) {
    if (!response.id)
      return;
    auto* n = std::get_if<std::int64_t>(&*response.id);
    if (!n)
      return;
    auto it = pending.find(*n);
    if (it == pending.end() || it->second->answer)
      return;
    it->second->answer = std::move(response.outcome);
    it->second->wake.cancel();
  }

  bool can_send() const { return !closed && write && may_send && may_send(); }

  asio::io_context& io;
  bool closed = false;
  /// The server's output: a message text and its supersede key (empty for most messages; a
  /// message with a key replaces an unsent one with the same key).
  std::function<void(std::string text, std::string key)> write;
  std::function<bool()> may_send; // true in the states initialized and shut down
  std::int64_t next_id = 0;
  std::map<std::int64_t, std::shared_ptr<Pending>> pending;
};

} // namespace lsp::detail
