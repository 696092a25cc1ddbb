// The run time seen by jobs: the io_context that runs every job on one thread, and the thread
// pool for blocking work, with the helper that awaits a blocking function from a job without
// stalling the other jobs.
#pragma once

// Standard headers first: Asio picks its frame allocator from macros that libstdc++ defines, and
// every translation unit must see the same choice (aligned_alloc/free, not operator new/free).
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <asio/awaitable.hpp>

namespace asio {
class io_context;
class thread_pool;
} // namespace asio

namespace lsp {

/// Non-owning view of the two executors; cheap to copy.
class Runtime {
public:
  Runtime(asio::io_context& io, asio::thread_pool& pool) : io_(&io), pool_(&pool) {}

  asio::io_context& io() const { return *io_; }
  asio::thread_pool& pool() const { return *pool_; }

  /// A function that posts a job to the pool: for helpers that run something beside the
  /// caller's work (bringing in pages ahead of it) and take no executor.
  std::function<void(std::function<void()>)> post_to_pool() const;

  /// Runs `work()` on a pool thread and resumes the awaiting job on the io_context with its
  /// result; an exception thrown by `work` is rethrown at the co_await. The function runs to
  /// its end even when the job is cancelled meanwhile (a blocking call cannot be interrupted);
  /// it owns its state, so nothing it uses goes away first. Await only on the io_context.
  template <class F> asio::awaitable<std::invoke_result_t<F&>> run_blocking(F work) const;

private:
  asio::awaitable<void> run_blocking_erased(std::function<void()> work) const;

  asio::io_context* io_;
  asio::thread_pool* pool_;
};

template <class F> asio::awaitable<std::invoke_result_t<F&>> Runtime::run_blocking(F work) const {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    auto shared = std::make_shared<F>(std::move(work));
    std::function<void()> erased = [shared] { (*shared)(); };
    auto job = run_blocking_erased(std::move(erased));
    co_await std::move(job);
  } else {
    struct Slot {
      F work;
      std::optional<R> result;
    };
    auto slot = std::make_shared<Slot>(Slot{std::move(work), std::nullopt});
    std::function<void()> erased = [slot] { slot->result.emplace(slot->work()); };
    auto job = run_blocking_erased(std::move(erased));
    co_await std::move(job);
    co_return std::move(*slot->result);
  }
}

} // namespace lsp
