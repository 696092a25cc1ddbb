// The server core: protocol states, routing through the method table, the job queue (up to four
// jobs in progress, a hundred waiting, reading paused when full), cancellation and the client
// handle. Runs entirely on one io_context thread; I/O comes through a FrameSource and a
// MessageSink, so tests drive it without stdin or stdout.
#pragma once

#include "lsp/client.hpp"
#include "lsp/method_table.hpp"
#include "lsp/source.hpp"

#include <cstddef>
#include <functional>
#include <memory>

namespace asio {
class io_context;
}

namespace lsp {

enum class ProtocolState { uninitialized, initializing, initialized, shut_down, exited };

class Server {
public:
  /// `source` must outlive the serving; `sink` is called on the io thread only.
  Server(asio::io_context& io, FrameSource& source, MessageSink sink);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// The handle to give to the code behind the method table; exists before serving starts.
  Client client() const;

  /// Starts serving; returns at once (the work happens as the io_context runs). `on_done` is
  /// called on the io thread once serving has ended: the input ended, or `exit` came, and no job
  /// is left in progress or queued. Call once.
  void start(MethodTable methods, std::function<void()> on_done);

  ProtocolState state() const;
  std::size_t jobs_in_progress() const;
  std::size_t jobs_queued() const;

  struct Impl;

private:
  std::shared_ptr<Impl> impl_;
};

} // namespace lsp
