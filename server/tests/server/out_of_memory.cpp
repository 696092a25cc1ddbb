// A job that fails in the middle of its work: the parse of a changed text runs out of memory on
// the blocking pool (an `operator new` of this binary refuses large blocks while armed). The job
// ends with the failure instead of hiding it, and the state stays whole: the settings keep their
// values, the document has no snapshot of a text that was never parsed (nor the older one), and
// the next change is parsed, linted, stored and published as if nothing had happened, while a
// run it supersedes still publishes nothing.
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "backend_fixture.hpp"
#include "rethrow.hpp"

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

// Every text is parsed on the pool.
class OutOfMemory : public server_test::BackendFixture {
protected:
  OutOfMemory() : BackendFixture(0) {}
};

TEST_F(OutOfMemory, AFailedParseIsReportedAndLeavesTheStateWhole) {
  const std::string uri = "file:///w/big.yaml";
  configure(json{{"schemaStore", false}, {"keyOrdering", true}});
  run(backend.did_open(server::DidOpenParams{uri, "b: 1\na: 2\n", 0}));
  ASSERT_TRUE(backend.get_diagnostics(uri));
  EXPECT_EQ(backend.get_diagnostics(uri)->size(), 1u); // the key order

  std::string text = many_entries(std::size_t{2} << 20, 1);
  refuse_from = std::size_t{256} << 10;
  EXPECT_THROW(run(backend.did_change(server::DidChangeParams{uri, std::move(text), 1})),
               std::bad_alloc);
  refuse_from = 0;

  EXPECT_TRUE(backend.settings().key_ordering);
  EXPECT_EQ(current_snapshot(uri), nullptr);
  EXPECT_EQ(backend.get_diagnostics(uri), nullptr);

  // Two changes in a row: the first is superseded before its run works, the second publishes.
  asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, many_entries(1000, 2), 2}),
                 server_test::rethrow);
  asio::co_spawn(io, backend.did_change(server::DidChangeParams{uri, many_entries(1000, 3), 3}),
                 server_test::rethrow);
  io.restart();
  io.run();
  const auto current = current_snapshot(uri);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->version(), 3);
  auto stored = backend.get_diagnostics(uri);
  ASSERT_TRUE(stored);
  ASSERT_FALSE(stored->empty());
  for (const auto& d : *stored)
    EXPECT_EQ(d.message.find("anchor2"), std::string::npos) << d.message;
  pool.join();
}

} // namespace
