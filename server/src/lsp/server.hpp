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

  /// Paces the output for a writer that can fall behind (a client that reads slowly): at most
  /// limits::output_window_bytes of message text are handed to the sink and not yet reported
  /// through `written_callback`; the rest waits in the server. There an unsent
  /// "textDocument/publishDiagnostics" for a URI is replaced by a newer one for the same URI
  /// (in its place in the order), and while more than limits::max_waiting_output_bytes wait, no
  /// input is read. Answers to requests never wait: they go to the sink at once, marked
  /// `MessageKind::answer`, ahead of the messages that wait. Nothing else is dropped or
  /// reordered. Without this call every message goes to the sink at once. Call before `start`.
  void pace_output();
  /// Reports that `bytes` of message text handed to the sink have been written (or lost to a
  /// broken output). Safe to call from any thread while the io_context exists.
  std::function<void(std::size_t bytes)> written_callback() const;

  ProtocolState state() const;
  std::size_t jobs_in_progress() const;
  std::size_t jobs_queued() const;
  /// Messages waiting in the server for a paced writer to catch up.
  std::size_t output_waiting() const;

  struct Impl;

private:
  std::shared_ptr<Impl> impl_;
};

} // namespace lsp
