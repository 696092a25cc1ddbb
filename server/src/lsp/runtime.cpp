#include "lsp/runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

namespace lsp {
namespace {

asio::awaitable<void> call(std::function<void()> work) {
  work();
  co_return;
}

} // namespace

asio::awaitable<void> Runtime::run_blocking_erased(std::function<void()> work) const {
  auto job = asio::co_spawn(pool_->get_executor(), call(std::move(work)), asio::use_awaitable);
  co_await std::move(job);
}

} // namespace lsp
