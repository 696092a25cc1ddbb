#include "lsp/runtime.hpp"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

namespace lsp {
namespace {

asio::awaitable<void> call(std::function<void()> work) {
  work();
  co_return;
}

} // namespace

std::function<void(std::function<void()>)> Runtime::post_to_pool() const {
  return [pool = pool_](std::function<void()> job) { asio::post(*pool, std::move(job)); };
}

asio::awaitable<void> Runtime::run_blocking_erased(std::function<void()> work) const {
  // The awaiting job's cancellation is not passed on: it is emitted on the io thread while the
  // work runs on a pool thread, and a blocking call cannot be interrupted anyway. A cancelled
  // job goes on once the work ends, and its result is dropped with it.
  auto token = asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable);
  auto job = asio::co_spawn(pool_->get_executor(), call(std::move(work)), token);
  co_await std::move(job);
}

} // namespace lsp
