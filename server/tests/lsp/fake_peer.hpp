// Test doubles for driving lsp::Server in-process: a scripted frame source whose reading can be
// observed (is the server asking for input?), and a fixture that runs the io_context until
// nothing is ready and collects what the server wrote.
#pragma once

#include "lsp/server.hpp"

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include <deque>
#include <string>
#include <vector>

namespace lsp_test {

class ScriptedSource final : public lsp::FrameSource {
public:
  explicit ScriptedSource(asio::io_context& io) : io_(io) {}

  void request_next(std::function<void(lsp::InputItem)> deliver) override {
    waiting_ = std::move(deliver);
    flush();
  }
  void push(lsp::InputItem item) {
    items_.push_back(std::move(item));
    flush();
  }
  /// The server has asked for input that is not there yet (reading is not paused).
  bool asking() const { return static_cast<bool>(waiting_); }
  /// Items pushed but not yet read by the server.
  std::size_t unread() const { return items_.size(); }

private:
  void flush() {
    if (!waiting_ || items_.empty())
      return;
    asio::post(io_, [deliver = std::move(waiting_), item = std::move(items_.front())]() mutable {
      deliver(std::move(item));
    });
    waiting_ = nullptr;
    items_.pop_front();
  }

  asio::io_context& io_;
  std::function<void(lsp::InputItem)> waiting_;
  std::deque<lsp::InputItem> items_;
};

} // namespace lsp_test
