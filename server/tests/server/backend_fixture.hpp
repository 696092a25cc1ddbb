// The Backend in-process, on the test's own io_context and blocking pool, and the few ways the
// server tests drive it: run a handler or a step to its end (its failure is thrown, see
// `rethrow`), answer what a request's job answers, change the settings, read a document's
// current snapshot the way a query does, and the diagnostics the editor was sent.
#pragma once

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/client_channel.hpp"
#include "rethrow.hpp"
#include "server/backend.hpp"

namespace server_test {

class BackendFixture : public ::testing::Test {
protected:
  static constexpr std::size_t kPoolThreads = 2;

  /// Texts of at least `pool_from` bytes are worked on the pool, which has `pool_threads`.
  explicit BackendFixture(std::size_t pool_from = server::limits::pool_from_text_bytes,
                          std::size_t pool_threads = kPoolThreads)
      : pool(pool_threads), backend{lsp::Client{channel}, lsp::Runtime{io, pool}, pool_from} {}

  /// Runs one handler or step to its end, with everything it started on the protocol thread.
  template <class Job> void run(Job job) {
    asio::co_spawn(io, std::move(job), rethrow);
    io.restart();
    io.run();
  }
  /// The same for a job that answers a value, which comes back here.
  template <class T> T answer(asio::awaitable<T> job) {
    std::optional<T> out;
    asio::co_spawn(io, std::move(job), [&](std::exception_ptr error, T value) {
      if (error)
        std::rethrow_exception(error);
      out = std::move(value);
    });
    io.restart();
    io.run();
    return std::move(*out);
  }
  /// A "workspace/didChangeConfiguration" with `settings`.
  void configure(nlohmann::json settings) {
    run(backend.did_change_configuration(
        server::DidChangeConfigurationParams{std::move(settings)}));
  }
  /// The current snapshot of `uri` as a query's job gets it (`Backend::ready_snapshot`): a
  /// pending text is parsed first.
  document_store::SharedSnapshot current_snapshot(std::string_view uri) {
    return answer(backend.ready_snapshot(uri));
  }
  /// The "textDocument/publishDiagnostics" params sent for `uri`, in the order sent.
  std::vector<nlohmann::json> publications(const std::string& uri) const {
    std::vector<nlohmann::json> out;
    for (const auto& params : published) {
      if (params.value("uri", "") == uri)
        out.push_back(params);
    }
    return out;
  }

  // Destroyed in reverse: the backend, then the pool (joining its threads), then the io_context.
  asio::io_context io;
  asio::thread_pool pool;
  /// Every publication's params the backend sent, as the editor reads them.
  std::vector<nlohmann::json> published;
  std::shared_ptr<lsp::detail::ClientChannel> channel = [this] {
    auto recording = std::make_shared<lsp::detail::ClientChannel>(io);
    recording->may_send = [] { return true; };
    recording->write = [this](std::string text, std::string) {
      auto message = nlohmann::json::parse(text);
      if (message.value("method", "") == "textDocument/publishDiagnostics")
        published.push_back(message["params"]);
    };
    return recording;
  }();
  server::Backend backend;
};

} // namespace server_test
