// A job that fails in the middle of its work: the parse of a changed text runs out of memory on
// the blocking pool (an `operator new` of this binary refuses large blocks while armed). The job
// ends with the failure instead of hiding it, and the state stays whole: the settings keep their
// values, the document has no snapshot of a text that was never parsed (nor the older one), and
// the next change is parsed, linted, stored and published as if nothing had happened, while a
// run it supersedes still publishes nothing.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "server/backend.hpp"

namespace {

// Allocations of at least this many bytes fail while it is not 0.
std::atomic<std::size_t> refuse_from{0};

} // namespace

// This binary's allocation functions are malloc and free: g++ cannot see that they pair up.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  const std::size_t limit = refuse_from.load(std::memory_order_relaxed);
  if (limit != 0 && size >= limit)
    throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using nlohmann::json;

// A text of about `bytes` whose parse needs blocks far larger than the refused size.
std::string many_entries(std::size_t bytes, int version) {
  std::string text = "head: &anchor" + std::to_string(version) + " 1\n";
  for (int i = 0; text.size() < bytes; ++i)
    text += "key" + std::to_string(i) + ": [a, b, {c: d}]\n";
  return text;
}

TEST(OutOfMemory, AFailedParseIsReportedAndLeavesTheStateWhole) {
  asio::io_context io;
  asio::thread_pool pool{2};
  // Every text is parsed on the pool.
  server::Backend backend{lsp::Client{}, lsp::Runtime{io, pool}, 0};
  const std::string uri = "file:///w/big.yaml";
  std::exception_ptr failure;
  bool ended = false;
  auto run = [&](asio::awaitable<void> job) {
    failure = nullptr;
    ended = false;
    asio::co_spawn(io, std::move(job), [&](std::exception_ptr e) {
      failure = e;
      ended = true;
    });
    io.restart();
    io.run();
  };
  run(backend.did_change_configuration(
      server::DidChangeConfigurationParams{json{{"schemaStore", false}, {"keyOrdering", true}}}));
  run(backend.did_open(server::DidOpenParams{uri, "b: 1\na: 2\n", 0}));
  ASSERT_TRUE(backend.get_diagnostics(uri));
  EXPECT_EQ(backend.get_diagnostics(uri)->size(), 1u); // the key order

  std::string text = many_entries(std::size_t{2} << 20, 1);
  refuse_from = std::size_t{256} << 10;
  run(backend.did_change(server::DidChangeParams{uri, std::move(text), 1}));
  refuse_from = 0;
  ASSERT_TRUE(ended);
  ASSERT_TRUE(failure);
  EXPECT_THROW(std::rethrow_exception(failure), std::bad_alloc);

  EXPECT_TRUE(backend.settings().key_ordering);
  EXPECT_EQ(backend.snapshot(uri), nullptr);
  EXPECT_EQ(backend.get_diagnostics(uri), nullptr);

  // Two changes in a row: the first is superseded before its run works, the second publishes.
  asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, many_entries(1000, 2), 2}),
                 asio::detached);
  asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, many_entries(1000, 3), 3}),
                 asio::detached);
  io.restart();
  io.run();
  ASSERT_TRUE(backend.snapshot(uri));
  EXPECT_EQ(backend.snapshot(uri)->version(), 3);
  auto stored = backend.get_diagnostics(uri);
  ASSERT_TRUE(stored);
  ASSERT_FALSE(stored->empty());
  for (const auto& d : *stored)
    EXPECT_EQ(d.message.find("anchor2"), std::string::npos) << d.message;
  pool.join();
}

} // namespace
