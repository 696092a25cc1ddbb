// Where a job's long pure work on one text runs: on the protocol thread for a small text, on the
// blocking pool for a large one, so that a large document's parse, lint, validation, formatting
// or outline never holds the answers about other documents. The work gets everything it reads
// by value or as immutable shared data (a snapshot, a compiled schema) and touches no state of
// the server; the job awaits it and goes on with its result on the protocol thread.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include <asio/awaitable.hpp>

#include "lsp/runtime.hpp"
#include "server/limits.hpp"

namespace server {

class PureWork {
public:
  PureWork(lsp::Runtime runtime, std::size_t pool_from_bytes)
      : runtime_(runtime), pool_from_bytes_(pool_from_bytes) {}

  /// Runs `work()` for a text of `text_bytes`: inline below the threshold, else on the blocking
  /// pool while the awaiting job lets the others run. A job cancelled before this point throws
  /// asio's operation_aborted at the co_await and never starts the work; one cancelled while
  /// the work runs gets its result dropped with the job. An exception from `work` is rethrown
  /// here. Await only on the protocol thread.
  template <class F>
  asio::awaitable<std::invoke_result_t<F&>> run(std::size_t text_bytes, F work) const {
    return run_where(off_thread(text_bytes), std::move(work));
  }

  /// The same for work whose size the caller judged: on the pool when `large`, else inline (a
  /// query that asks for much on a small text, or whose work is small on a large one).
  template <class F> asio::awaitable<std::invoke_result_t<F&>> run_where(bool large, F work) const {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
      if (!large) {
        work();
        co_return;
      }
      auto job = runtime_.run_blocking(std::move(work));
      co_await std::move(job);
    } else {
      if (!large)
        co_return work();
      auto job = runtime_.run_blocking(std::move(work));
      R result = co_await std::move(job);
      co_return std::move(result);
    }
  }

  /// Whether a text of `text_bytes` is worked on off the protocol thread.
  bool off_thread(std::size_t text_bytes) const { return text_bytes >= pool_from_bytes_; }

  const lsp::Runtime& runtime() const { return runtime_; }

private:
  lsp::Runtime runtime_;
  std::size_t pool_from_bytes_;
};

} // namespace server
