// The stdio adapter as a process: a fixture server started over pipes, for what only a real
// process shows — exit status, end of input, `exit` with stdin kept open, closed descriptors at
// start and a client that stops reading.
#include "lsp/framing.hpp"
#include "lsp/stdio.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using nlohmann::json;

namespace {

struct Child {
  pid_t pid = -1;
  int in = -1;  // our end of the child's stdin
  int out = -1; // our end of the child's stdout
};

// Starts the fixture. `close_stdin_fd` starts it with fd 0 closed instead of a pipe.
Child spawn(bool close_stdin_fd = false) {
  int to_child[2];
  int from_child[2];
  EXPECT_EQ(::pipe2(to_child, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(from_child, O_CLOEXEC), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (close_stdin_fd) {
      ::close(0);
    } else {
      ::dup2(to_child[0], 0);
    }
    ::dup2(from_child[1], 1);
    ::execl(LSP_STDIO_FIXTURE, LSP_STDIO_FIXTURE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  return Child{pid, to_child[1], from_child[0]};
}

std::string frame(const json& message) {
  std::string body = message.dump();
  return lsp::frame_header(body.size()) + body;
}

void send(const Child& c, const std::string& bytes) {
  ASSERT_EQ(::write(c.in, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Reads stdout until it closes or `timeout` passes; returns the message bodies.
std::vector<json> read_all(const Child& c, std::chrono::milliseconds timeout) {
  std::string bytes;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd p{c.out, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
      break;
    ssize_t n = ::read(c.out, buffer, sizeof buffer);
    if (n <= 0)
      break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  lsp::FrameDecoder decoder;
  std::vector<std::string> frames;
  EXPECT_FALSE(decoder.feed(bytes, frames).has_value());
  EXPECT_TRUE(decoder.idle());
  std::vector<json> out;
  for (auto& f : frames)
    out.push_back(json::parse(f));
  return out;
}

// The exit status, or -1 when the process is still running after `timeout` (it is then killed).
int wait_exit(const Child& c, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t r = ::waitpid(c.pid, &status, WNOHANG);
    if (r == c.pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ::usleep(5000);
  }
  ::kill(c.pid, SIGKILL);
  ::waitpid(c.pid, &status, 0);
  return -1;
}

void finish(Child& c) {
  if (c.in >= 0)
    ::close(c.in);
  if (c.out >= 0)
    ::close(c.out);
  c.in = c.out = -1;
}

json request(int id, const std::string& method, json params = nullptr) {
  json m{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  if (!params.is_null())
    m["params"] = std::move(params);
  return m;
}
json notification(const std::string& method) {
  return json{{"jsonrpc", "2.0"}, {"method", method}};
}

constexpr auto kTimeout = std::chrono::milliseconds(10000);

TEST(Stdio, EmptyInputWritesNothingAndExitsZero) {
  Child c = spawn();
  ::close(c.in);
  c.in = -1;
  EXPECT_TRUE(read_all(c, kTimeout).empty());
  EXPECT_EQ(wait_exit(c, kTimeout), 0);
  finish(c);
}

// Both pipes take a large text or publication in a few turns: the server widens them as it
// starts. Where the system allows less to an unprivileged process, they stay as they are.
TEST(Stdio, ServingWidensBothPipes) {
  constexpr int wide = 1 << 20;
  int most = 0;
  if (std::FILE* f = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
    if (std::fscanf(f, "%d", &most) != 1)
      most = 0;
    std::fclose(f);
  }
  if (most < wide)
    GTEST_SKIP() << "this system allows pipes of " << most << " bytes at most";
  Child c = spawn();
  EXPECT_LT(::fcntl(c.in, F_GETPIPE_SZ), wide);
  send(c, frame(request(1, "initialize", json::object())) + frame(request(2, "shutdown")) +
              frame(notification("exit")));
  EXPECT_EQ(read_all(c, kTimeout).size(), 2u);
  EXPECT_EQ(::fcntl(c.in, F_GETPIPE_SZ), wide);
  EXPECT_EQ(::fcntl(c.out, F_GETPIPE_SZ), wide);
  EXPECT_EQ(wait_exit(c, kTimeout), 0);
  finish(c);

  // No pipe: nothing to widen.
  int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(lsp::widen_pipe_buffer(file, wide));
  ::close(file);
}

TEST(Stdio, ClosedStdinAtStartIsEndOfInput) {
  Child c = spawn(/*close_stdin_fd=*/true);
  EXPECT_TRUE(read_all(c, kTimeout).empty());
  EXPECT_EQ(wait_exit(c, kTimeout), 0);
  finish(c);
}

TEST(Stdio, ExitStopsAtOnceWhileStdinStaysOpen) {
  Child c = spawn();
  // Sent in pieces to go through the incremental reader.
  std::string bytes = frame(request(1, "initialize", json::object())) +
                      frame(notification("initialized")) + frame(request(2, "shutdown")) +
                      frame(notification("exit"));
  for (std::size_t at = 0; at < bytes.size(); at += 7)
    send(c, bytes.substr(at, 7));
  auto out = read_all(c, kTimeout);
  EXPECT_EQ(wait_exit(c, kTimeout), 0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0],
            (json{{"jsonrpc", "2.0"}, {"id", 1}, {"result", {{"capabilities", json::object()}}}}));
  // An answer may pass a notification the writer still holds, so these two come in either order.
  const json hello{{"jsonrpc", "2.0"}, {"method", "hello"}, {"params", {{"from", "server"}}}};
  const json shutdown{{"jsonrpc", "2.0"}, {"id", 2}, {"result", nullptr}};
  EXPECT_TRUE((out[1] == hello && out[2] == shutdown) || (out[1] == shutdown && out[2] == hello))
      << out[1] << "\n"
      << out[2];
  finish(c);
}

TEST(Stdio, EndOfInputWaitsForJobsInProgress) {
  Child c = spawn();
  send(c, frame(request(1, "initialize", json::object())) +
              frame(request(2, "sleep", json{{"ms", 200}})));
  ::close(c.in);
  c.in = -1;
  auto out = read_all(c, kTimeout);
  EXPECT_EQ(wait_exit(c, kTimeout), 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], (json{{"jsonrpc", "2.0"}, {"id", 2}, {"result", 200}}));
  finish(c);
}

// Large messages, whose bodies are decoded beside the reading, come through whole and in order
// with the small ones between and behind them, the whole input written at once.
TEST(Stdio, LargeMessagesComeThroughWholeAndInOrder) {
  Child c = spawn();
  std::string text;
  for (int i = 0; text.size() < (std::size_t{1} << 20); ++i)
    text += "- name: \"item" + std::to_string(i) + "\"\n  note: 'caf\xc3\xa9\t'\n";
  const std::vector<json> echoed = {
      json{{"text", text}},
      json{{"n", 3}},
      json{{"text", text + "# the second\n"}, {"more", text.substr(0, 300000)}},
      json{{"n", 5}},
  };
  std::string bytes = frame(request(1, "initialize", json::object()));
  for (std::size_t k = 0; k < echoed.size(); ++k)
    bytes += frame(request(static_cast<int>(k) + 2, "echo", echoed[k]));
  bytes += frame(request(9, "shutdown")) + frame(notification("exit"));
  // Written on a thread of its own: the answers must be read meanwhile.
  std::thread writer([&] {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(c.in, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        return;
      done += static_cast<std::size_t>(n);
    }
  });
  auto out = read_all(c, kTimeout);
  writer.join();
  EXPECT_EQ(wait_exit(c, kTimeout), 0);
  ASSERT_EQ(out.size(), echoed.size() + 2);
  for (std::size_t k = 0; k < echoed.size(); ++k) {
    EXPECT_EQ(out[k + 1],
              (json{{"jsonrpc", "2.0"}, {"id", static_cast<int>(k) + 2}, {"result", echoed[k]}}))
        << "answer " << k + 1;
  }
  finish(c);
}

TEST(Stdio, OversizeFrameIsAParseErrorAndEndsServing) {
  Child c = spawn();
  send(c, "Content-Length: 268435457\r\n\r\n");
  auto out = read_all(c, kTimeout);
  EXPECT_EQ(wait_exit(c, kTimeout), 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (json{{"jsonrpc", "2.0"},
                          {"id", nullptr},
                          {"error", {{"code", -32700}, {"message", "Parse error"}}}}));
  finish(c);
}

// The server writes to a pipe whose reader is gone: no sleep decides whether a write happens.
// The answer to `initialize` is read first, so the server is known to be writing; then the
// reading end closes, and "initialized" (whose handler sends a notification) and "shutdown"
// are sent before end of input, which waits for both jobs, and the writer writes everything
// handed to it before the process ends. So at least one write meets EPIPE; a server that did
// not ignore SIGPIPE would die of it (status 141).
TEST(Stdio, ClientThatStopsReadingDoesNotKillTheServer) {
  Child c = spawn();
  send(c, frame(request(1, "initialize", json::object())));
  std::string bytes;
  lsp::FrameDecoder decoder;
  std::vector<std::string> frames;
  char buffer[4096];
  while (frames.empty()) {
    pollfd p{c.out, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, static_cast<int>(kTimeout.count())), 0) << "no answer to initialize";
    const ssize_t n = ::read(c.out, buffer, sizeof buffer);
    ASSERT_GT(n, 0) << "stdout ended before the answer to initialize";
    ASSERT_FALSE(
        decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)), frames).has_value());
  }
  EXPECT_EQ(json::parse(frames.front())["id"], 1);
  ::close(c.out); // every write from now on fails with EPIPE
  c.out = -1;
  send(c, frame(notification("initialized")) + frame(request(2, "shutdown")));
  ::close(c.in);
  c.in = -1;
  EXPECT_EQ(wait_exit(c, kTimeout), 0);
  finish(c);
}

} // namespace
